/* write_watch OUT ROOT...: records which names below the ROOT folders anything changed while it ran.
 *
 * tools/winebench.sh builds it for the end-to-end cases. Their prefixes share the system folders'
 * files with the template as hard links, so the change time of those files moves whenever another
 * case makes or removes a prefix, and an after-run snapshot could not tell them unchanged without
 * reading them all. This watch tells it instead: a file of a ROOT that no event names, by itself or
 * through one of its folders, was not written, truncated, renamed, removed, re-linked or touched
 * through this prefix while the watch ran, nor opened for writing (a shared writable mapping writes
 * without a modify event, but its file is closed by the end of the run).
 *
 * Every folder below each ROOT is watched (links are not followed). OUT receives NUL-ended records:
 *   "R" ROOT       a root whose every folder is watched (written before the watch is ready)
 *   "E" PATH       a name an event was reported for (a folder's name covers all it holds)
 *   "O"            the kernel's event queue overflowed: nothing may be vouched for
 *   "D"            the end, after SIGTERM and every event queued before it was read
 * A reader trusts the watch only when OUT ends with "D". After the roots, OUT.ready is made.
 * It ends at SIGTERM or SIGINT, or when the process that started it ends.
 * Exit status: 0 at such an end, 1 on any failure (OUT then has no "D"). */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#define MASK (IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | \
              IN_DELETE_SELF | IN_MOVE_SELF | IN_DONT_FOLLOW | IN_ONLYDIR)

static char **folders; /* by watch descriptor */
static int folder_count;
static FILE *out;

static int remember(int wd, const char *path)
{
    if (wd >= folder_count) {
        int count = wd * 2 + 64;
        char **grown = realloc(folders, count * sizeof *grown);
        if (!grown) return -1;
        memset(grown + folder_count, 0, (count - folder_count) * sizeof *grown);
        folders = grown;
        folder_count = count;
    }
    free(folders[wd]);
    folders[wd] = strdup(path);
    return folders[wd] ? 0 : -1;
}

static int watch_tree(int fd, const char *path)
{
    int wd = inotify_add_watch(fd, path, MASK);
    if (wd < 0 || remember(wd, path) < 0) {
        fprintf(stderr, "write_watch: %s: %s\n", path, strerror(errno));
        return -1;
    }
    DIR *dir = opendir(path);
    if (!dir) {
        fprintf(stderr, "write_watch: %s: %s\n", path, strerror(errno));
        return -1;
    }
    int status = 0;
    struct dirent *entry;
    while (status == 0 && (entry = readdir(dir))) {
        if (!strcmp(entry->d_name, ".") || !strcmp(entry->d_name, "..")) continue;
        char *child;
        if (asprintf(&child, "%s/%s", path, entry->d_name) < 0) { status = -1; break; }
        struct stat st;
        if (lstat(child, &st) == 0 && S_ISDIR(st.st_mode)) status = watch_tree(fd, child);
        free(child);
    }
    closedir(dir);
    return status;
}

static void record(char kind, const char *path, const char *name)
{
    fputc(kind, out);
    if (path) fputs(path, out);
    if (name && *name) fprintf(out, "/%s", name);
    fputc('\0', out);
}

/* Reads what is queued; returns -1 on failure, else 0. */
static int read_events(int fd)
{
    char buffer[64 * 1024] __attribute__((aligned(__alignof__(struct inotify_event))));
    for (;;) {
        ssize_t length = read(fd, buffer, sizeof buffer);
        if (length < 0) return errno == EAGAIN ? 0 : -1;
        for (char *at = buffer; at < buffer + length;) {
            const struct inotify_event *event = (const struct inotify_event *)at;
            at += sizeof *event + event->len;
            if (event->mask & IN_Q_OVERFLOW) record('O', NULL, NULL);
            if (event->wd < 0 || event->wd >= folder_count || !folders[event->wd]) continue;
            if (event->mask & IN_IGNORED) continue; /* follows the DELETE_SELF or MOVE_SELF already recorded */
            record('E', folders[event->wd], event->len ? event->name : NULL);
        }
    }
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: write_watch OUT ROOT...\n");
        return 2;
    }
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigaddset(&term, SIGINT);
    sigprocmask(SIG_BLOCK, &term, NULL);
    int signals = signalfd(-1, &term, SFD_CLOEXEC);
    /* Ends with whatever started it, even one killed outright: never left holding its output. */
    if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) return 1;
    int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    out = fopen(argv[1], "w");
    if (signals < 0 || fd < 0 || !out) {
        perror("write_watch");
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        if (watch_tree(fd, argv[i]) < 0) return 1;
        record('R', argv[i], NULL);
    }
    char *ready;
    if (fflush(out) != 0 || asprintf(&ready, "%s.ready", argv[1]) < 0) return 1;
    int made = open(ready, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (made < 0) return 1;
    close(made);

    struct pollfd waits[2] = {{.fd = fd, .events = POLLIN}, {.fd = signals, .events = POLLIN}};
    for (;;) {
        if (poll(waits, 2, -1) < 0 && errno != EINTR) return 1;
        if (read_events(fd) < 0) return 1;
        if (waits[1].revents & POLLIN) break;
    }
    /* Every change made before the signal was queued when it was made: read what is left. */
    if (read_events(fd) < 0) return 1;
    record('D', NULL, NULL);
    return fclose(out) == 0 ? 0 : 1;
}
