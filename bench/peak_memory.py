#!/usr/bin/env python3
"""Runs a command and prints its process's peak memory in KiB, read from /proc every 2 ms:

  peak_memory.py OUT COMMAND...     writes "<VmHWM> <peak RssAnon> <peak RssFile>" to OUT

VmHWM is the kernel's own peak of the resident set; the anonymous (private) and file-backed
parts are the largest values sampled. Under Wine the process is the Windows program itself.
The command's exit status is passed on.
"""
import subprocess
import sys
import time


def sample(pid, peaks):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                key, _, value = line.partition(":")
                if key in peaks:
                    peaks[key] = max(peaks[key], int(value.split()[0]))
    except (OSError, ValueError):
        pass


def main():
    out, command = sys.argv[1], sys.argv[2:]
    peaks = {"VmHWM": 0, "RssAnon": 0, "RssFile": 0}
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    while process.poll() is None:
        sample(process.pid, peaks)
        time.sleep(0.002)
    with open(out, "w") as f:
        f.write(f"{peaks['VmHWM']} {peaks['RssAnon']} {peaks['RssFile']}\n")
    return process.returncode


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    sys.exit(main())
