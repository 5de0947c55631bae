/* Preloaded into Wine's 32-bit loader under qemu-i386 (tools/winebench.sh builds it with
 * gcc -m32 -shared -nostdlib: no 32-bit C library headers or objects are needed). It mends two
 * faults of the emulator that Wine trips on:
 * - qemu reports trap number -1 in the signal context of a SIGSEGV. Wine then takes every access
 *   violation for an illegal instruction, so the faults it is meant to handle (guard pages,
 *   IsBadReadPtr, structured exception handlers) crash the program. Wine's SIGSEGV handler is
 *   wrapped so that it sees trap 14, a page fault, for SEGV_MAPERR and SEGV_ACCERR.
 * - qemu keeps one emulated GDT for all threads, so the %fs descriptor Wine gives each thread with
 *   set_thread_area can be overwritten by the next thread's. The free TLS slots are taken here, so
 *   that Wine falls back to a descriptor of its own per thread in the LDT.
 * LD_PRELOAD is removed from the environment at once, so that 64-bit children never see it. */

typedef void (*signal_handler)(int, void *, void *);

/* The C library's struct sigaction on i386. */
struct libc_sigaction {
    signal_handler handler;
    unsigned int mask[32];
    int flags;
    void (*restorer)(void);
};

/* struct user_desc of set_thread_area. */
struct user_desc {
    unsigned int entry_number;
    unsigned int base_addr;
    unsigned int limit;
    unsigned int flags; /* seg_32bit:1 contents:2 read_exec_only:1 limit_in_pages:1 seg_not_present:1 useable:1 */
};

extern void *dlsym(void *, const char *);
extern int unsetenv(const char *);

enum {
    kSigsegv = 11,
    kSaSiginfo = 4,
    kSegvMaperr = 1,
    kSegvAccerr = 2,
    kTrapPageFault = 14,
    kSysSetThreadArea = 243,
    kTlsSlots = 3,
};

/* Offsets in the i386 ucontext_t: uc_flags, uc_link and uc_stack come before the registers. */
#define UCONTEXT_GREGS 20
#define REG_TRAPNO 12
#define RTLD_NEXT ((void *)-1)

struct siginfo_head {
    int signo;
    int error;
    int code;
};

static int (*next_sigaction)(int, const struct libc_sigaction *, struct libc_sigaction *);
static signal_handler wine_segv_handler;

static void segv_with_trap_number(int signal, void *info, void *context)
{
    int code = ((struct siginfo_head *)info)->code;
    int *gregs = (int *)((char *)context + UCONTEXT_GREGS);
    if ((code == kSegvMaperr || code == kSegvAccerr) && gregs[REG_TRAPNO] == -1) gregs[REG_TRAPNO] = kTrapPageFault;
    wine_segv_handler(signal, info, context);
}

int sigaction(int signal, const struct libc_sigaction *action, struct libc_sigaction *old)
{
    if (!next_sigaction) next_sigaction = dlsym(RTLD_NEXT, "sigaction");
    if (signal == kSigsegv && action && (action->flags & kSaSiginfo)) {
        struct libc_sigaction wrapped = *action;
        wine_segv_handler = action->handler;
        wrapped.handler = segv_with_trap_number;
        return next_sigaction(signal, &wrapped, old);
    }
    return next_sigaction(signal, action, old);
}

static int set_thread_area(struct user_desc *descriptor)
{
    int result;
    __asm__ volatile("int $0x80" : "=a"(result) : "0"(kSysSetThreadArea), "b"(descriptor) : "memory");
    return result;
}

__attribute__((constructor)) static void start(void)
{
    unsetenv("LD_PRELOAD");
    for (int i = 0; i < kTlsSlots; ++i) {
        /* An empty 32-bit data segment; entry -1 asks for any free slot. */
        struct user_desc filler = {(unsigned int)-1, 0, 0, 1u | 1u << 6};
        if (set_thread_area(&filler) < 0) break;
    }
}
