# The package sources apt is configured with on this system, in either form apt reads: one-line
# entries ("deb [options] URI SUITE COMPONENTS..." in sources.list and sources.list.d/*.list) and
# deb822 records (sources.list.d/*.sources: Types, URIs, Suites, Components, Enabled).
# Source it; MOVANI_APT_ETC names another folder than /etc/apt (for the set-up's own test).
# shellcheck shell=bash

APT_ETC=${MOVANI_APT_ETC:-/etc/apt}

# Every binary-package source as one-line entries "deb URI SUITE COMPONENTS...", options dropped:
# one line per URI and suite of a deb822 record. Nothing (and status 0) when none is configured.
apt_source_lines() {
  local lists=() records=() f
  for f in "$APT_ETC"/sources.list "$APT_ETC"/sources.list.d/*.list; do [ -f "$f" ] && lists+=("$f"); done
  for f in "$APT_ETC"/sources.list.d/*.sources; do [ -f "$f" ] && records+=("$f"); done
  [ ${#lists[@]} -eq 0 ] || awk '
    $1 == "deb" { i = 2; if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
                  line = "deb"; for (; i <= NF && $i !~ /^#/; i++) line = line " " $i; print line }' "${lists[@]}"
  [ ${#records[@]} -eq 0 ] || awk '
    function flush(  u, s, nu, ns, a, b) {
      if (types ~ / deb / && enabled !~ /^no$/) {
        nu = split(uris, u, " "); ns = split(suites, s, " ")
        for (a = 1; a <= nu; a++) for (b = 1; b <= ns; b++) print "deb " u[a] " " s[b] components
      }
      types = uris = suites = components = enabled = ""
    }
    FNR == 1 { flush() }
    /^[ \t]*$/ { flush(); next }
    /^[ \t]*#/ { next }
    { key = tolower($1); $1 = "" }
    key == "types:" { types = $0 " " }
    key == "uris:" { uris = $0 }
    key == "suites:" { suites = $0 }
    key == "components:" { components = $0 }
    key == "enabled:" { enabled = tolower($2) }
    END { flush() }' "${records[@]}"
  return 0
}

# The address of the first archive that apt takes SUITE from; empty when none does.
apt_archive_for() { # suite
  apt_source_lines | awk -v suite="$1" '$3 == suite { print $2; exit }'
}
