"""The end-to-end cases: bytes on standard input, the exact bytes expected on standard
output, and the exit status. In expected output b"\\n" stands for the program's line end, which
the runner is told (a Windows build writes CR LF)."""

import random
import signal
from dataclasses import dataclass
from typing import Optional

from session import PROMPT_A, PROMPT_B, session


@dataclass
class Midway:
    """What the runner does in the middle of a run, once `after` has arrived on standard
    output. It then stops reading standard output, so that a program with far more left to
    write than a pipe holds blocks with that work still to do; acts; and reads the rest."""
    after: bytes
    cut_to: Optional[int] = None  # the size the file on standard input is cut to
    write_at: Optional[int] = None  # where data is written over the file's bytes
    data: bytes = b""
    signal: Optional[int] = None  # sent to the program
    # Whether the program meets the change as a fault in reading its mapping.
    faults: bool = False


@dataclass
class Case:
    program: str
    name: str
    stdin: bytes
    stdout: bytes
    status: int = 0  # negative: death by that signal
    # On failure, what the one line on standard error starts with, or all of standard error
    # where this ends its line; on success standard error is empty.
    error: Optional[bytes] = None
    # "directory" puts a directory on standard input, so that reading fails; "nonblocking
    # pipe" a pipe that holds the bytes, whose writer stays open, so that a read after them
    # fails with EAGAIN; "file" a file of the bytes, which the programs map; "file opened for
    # writing" the same opened for reading and writing, which the system will not hold, so
    # that the programs read it through checked copies; "zero device"
    # /dev/zero, endless zero bytes; "closed" no standard input at all (<&-), so that a file
    # the program opens would take its descriptor.
    stdin_kind: str = "bytes"
    # "full" sends standard output to /dev/full, so that writing fails; "small file" to a
    # file that may not grow beyond SMALL_FILE bytes, so that writing fails past them;
    # "socket" to a socket that sends a few KiB ahead of its reader and whose sends time
    # out, read as `midway` says, so that a write fails; "stdin" to the file on standard
    # input, opened for reading and writing, which stdout is then compared with as it is
    # afterwards; "closed" no standard output at all (>&-).
    stdout_kind: str = "pipe"
    # Where set, standard output must be a part of stdout from its start, and shorter: the
    # run stopped partway, but wrote no wrong byte.
    stdout_prefix: bool = False
    # Where set, standard output must be as long as stdout, with a digit wherever stdout has
    # one and its other bytes as they are: the sum of other digits, which a file written over
    # meanwhile gives before the run ends saying so.
    stdout_digits_may_differ: bool = False
    # A limit on the address space in bytes, for running out of memory.
    memory_limit: Optional[int] = None
    # The locale (LANG and LC_ALL) of the run; unset, the runner's environment has none.
    locale: Optional[str] = None
    # Where set, standard input is a file, and this is what its next reader must get.
    rest: Optional[bytes] = None
    # Zero bytes before the bytes of standard input, made by the runner as it writes them.
    leading_zeros: int = 0
    # How much of the file on standard input an earlier reader has read.
    stdin_offset: int = 0
    # Whether SIGBUS is blocked when the program starts, as a parent may hand it on; and
    # whether one is pending too, which unblocking it would deliver.
    sigbus_blocked: bool = False
    sigbus_pending: bool = False
    # Whether the program's mappings are placed from the bottom up (setarch -L, as under
    # ulimit -s unlimited), so that no page is mapped after a file's last one: a read past
    # the input then faults instead of finding other bytes.
    mappings_bottom_up: bool = False
    midway: Optional[Midway] = None
    # Whether only a Windows build is held to the case: there a Ctrl-Z (0x1A) ends the input,
    # elsewhere it is a byte like any other.
    windows_only: bool = False


def sums(name, stdin, a, b, total):
    return Case("bigadd", name, stdin, session(a, b, total))


SMALL_FILE = 3000
# 123 and 456 after bytes that an earlier reader of the file has taken.
EARLIER_READ_PAGE = b"#" * 4096 + b"123 456"
EARLIER_READ_10 = b"#" * 10 + b"123 456\n"
NINES_500 = b"9" * 500
NOT_ENOUGH_MEMORY = b"bigadd: not enough memory for the operands\n"

CASES = [
    # bigadd: additions
    sums("example", b"123\n456\n", b"123", b"456", b"579"),
    sums("carry into a new digit", b"99\n1\n", b"99", b"1", b"100"),
    sums("longer second operand", b"1\n99\n", b"1", b"99", b"100"),
    sums("final carry", b"5\n5\n", b"5", b"5", b"10"),
    sums("zeros", b"0\n0\n", b"0", b"0", b"0"),
    sums("leading zeros stay", b"007\n1\n", b"007", b"1", b"008"),
    sums("no line end after b", b"1\n2", b"1", b"2", b"3"),
    sums("500 nines and 1", NINES_500 + b"\n1\n", NINES_500, b"1", b"1" + b"0" * 500),
    sums("two 500-digit operands carry out", NINES_500 + b" " + NINES_500 + b"\n",
         NINES_500, NINES_500, b"1" + b"9" * 499 + b"8"),
    sums("operand longer than 500 accepted whole", b"1" * 5000 + b"\n" + b"8" * 4999 + b"\n",
         b"1" * 5000, b"8" * 4999, b"1" + b"9" * 4999),
    sums("a million digits", b"5" * 10**6 + b"\n" + b"5" * 10**6 + b"\n",
         b"5" * 10**6, b"5" * 10**6, b"1" + b"1" * (10**6 - 1) + b"0"),
    sums("operands around the size of a read",
         b"9" * (1 << 18) + b"\n" + b"1" * ((1 << 18) + 1) + b"\n" + b"7" * ((1 << 18) - 1),
         b"9" * (1 << 18), b"1" * ((1 << 18) + 1), b"2" + b"1" * ((1 << 18) - 1) + b"0"),
    # bigadd: reading
    sums("both operands on one line", b"12 34\n", b"12", b"34", b"46"),
    sums("white space of every kind is skipped", b"\n\n  \t12\r\n\v\f 34\t rest\n",
         b"12", b"34", b"46"),
    sums("only one operand", b"42\n", b"42", b"", b"42"),
    sums("empty input", b"", b"", b"", b""),
    sums("only white space", b" \n\t\n", b"", b"", b""),
    sums("text after b is not read", b"1 2 3 4\n", b"1", b"2", b"3"),
    Case("bigadd", "a file's rest after b is left for the next reader", b"1 2\nline 3\n",
         session(b"1", b"2", b"3"), rest=b"\nline 3\n"),
    Case("bigadd", "the rest is left after a long b", b"7 " + b"1" * 300_000 + b"\nrest\n",
         session(b"7", b"1" * 300_000, b"1" * 299_999 + b"8"), rest=b"\nrest\n"),
    Case("bigadd", "a file of which an earlier reader has read a page", EARLIER_READ_PAGE,
         session(b"123", b"456", b"579"), stdin_kind="file", stdin_offset=4096),
    Case("bigadd", "a file of which an earlier reader has read 10 bytes", EARLIER_READ_10,
         session(b"123", b"456", b"579"), stdin_kind="file", stdin_offset=10),
    Case("bigadd", "the last token ends where a page-long file ends", b" " + b"7" * 4095,
         session(b"7" * 4095, b"", b"7" * 4095), stdin_kind="file", mappings_bottom_up=True),
    # Opened read-write as both (<>f >&0): the prompts wait in order with the rest until b is
    # read, and the output goes after b.
    Case("bigadd", "standard output the same file as standard input", b"12 34\nREST\n",
         b"12 34" + session(b"12", b"34", b"46"), stdin_kind="file", stdout_kind="stdin"),
    # bigadd: characters other than digits are added through their codes
    sums("a letter", b"a\n1\n", b"a", b"1", b"50"),
    sums("a minus sign", b"-\n1\n", b"-", b"1", b"."),
    sums("a byte above 0x7f counts negative", b"\x80\n1\n", b"\x80", b"1", b"+"),
    sums("GBK text as an operand", b"\xca\xe4 \xc8\xeb\n", b"\xca\xe4", b"\xc8\xeb", b"0+"),
    sums("a byte zero ends the text", b"12\x0034\n5\n", b"12", b"5", b"17"),
    sums("eight letters in a row are no digits", b"abcdefgh" + b"0" * 593 + b" 1\n",
         b"abcdefgh" + b"0" * 593, b"1", b"545679006" + b"0" * 592 + b"1"),
    sums("a colon in a long a, one above the digits",
         b"1:" + b"9" * 598 + b" " + b"9" * 600 + b"\n", b"1:" + b"9" * 598, b"9" * 600,
         b"120" + b"9" * 597 + b"8"),
    # bigadd: a pipe gets the GBK bytes whatever the locale
    Case("bigadd", "UTF-8 locale, output to a pipe", b"1 2\n", session(b"1", b"2", b"3"),
         locale="C.UTF-8"),
    # bigadd: failures
    Case("bigadd", "standard input is a directory", b"", PROMPT_A, status=1,
         error=b"bigadd: cannot read standard input: ", stdin_kind="directory"),
    Case("bigadd", "standard output is full", b"1\n2\n", b"", status=1,
         error=b"bigadd: cannot write standard output: ", stdout_kind="full"),
    # The cause is the system's: a bad descriptor, or under Wine an invalid argument.
    Case("bigadd", "standard input is closed", b"", PROMPT_A, status=1,
         error=b"bigadd: cannot read standard input: ", stdin_kind="closed"),
    Case("bigadd", "standard output is closed", b"1\n2\n", b"", status=1,
         error=b"bigadd: cannot write standard output: Bad file descriptor\n",
         stdout_kind="closed"),
    Case("bigadd", "operand too large for memory", b"1" * (64 << 20) + b"\n1\n", PROMPT_A,
         status=1, error=NOT_ENOUGH_MEMORY, memory_limit=48 << 20),
    # A long operand that is no digits is added in place, into room for the sum.
    Case("bigadd", "operands fit in memory but their sum does not", b"x" * (13 << 20) + b" 1\n",
         PROMPT_A + PROMPT_B, status=1, error=NOT_ENOUGH_MEMORY, memory_limit=24 << 20),
    Case("bigadd", "a long operand of other bytes is not copied",
         b"x" * (12 << 20) + b" 1\n",
         session(b"x" * (12 << 20), b"1", b"7" + b"9" * ((12 << 20) - 1) + b"3"),
         memory_limit=32 << 20),
    # The mapping counts towards the limit, which leaves room for it and the sum, but not
    # for copies of the operands.
    Case("bigadd", "long operands of a file, one with a letter, are not copied",
         b"x" + b"1" * (16 << 20) + b" " + b"2" * (16 << 20) + b"\n",
         session(b"x" + b"1" * (16 << 20), b"2" * (16 << 20), b"72" + b"3" * (16 << 20)),
         stdin_kind="file", memory_limit=64 << 20),
    # The text of a ends at its first zero byte: nothing after it is copied.
    Case("bigadd", "64 MiB of zero bytes in a are not copied", b"123 456\n",
         session(b"", b"456", b"456"), stdin_kind="file", leading_zeros=64 << 20,
         memory_limit=(64 + 48) << 20),
    # From a pipe, what never matters is not held: the white space before a token, and the
    # rest of a token after its first zero byte.
    Case("bigadd", "64 MiB of blanks before each operand are not held",
         b" " * (64 << 20) + b"1" + b" " * (64 << 20) + b"2\n", session(b"1", b"2", b"3"),
         memory_limit=32 << 20),
    Case("bigadd", "256 MiB of zero bytes in a pipe are not held", b" 1 2\n",
         session(b"", b"1", b"1"), leading_zeros=256 << 20, memory_limit=32 << 20),
    Case("bigadd", "a read fails in the middle of a", b"123", PROMPT_A, status=1,
         error=b"bigadd: cannot read standard input: ", stdin_kind="nonblocking pipe"),
    Case("bigadd", "writing the echo fails", b"1" * 2000 + b"\n" + b"2" * 2000 + b"\n",
         session(b"1" * 2000, b"2" * 2000, b"3" * 2000), status=1,
         error=b"bigadd: cannot write standard output: ", stdout_kind="small file"),
    # The echo is read; then the sum fills the socket, and a write times out.
    Case("bigadd", "a write of the sum times out", b"1" * 300_000 + b" 2\n",
         session(b"1" * 300_000, b"2", b"1" * 299_999 + b"3"), status=1,
         error=b"bigadd: cannot write standard output: ", stdout_kind="socket",
         stdout_prefix=True, midway=Midway(after=b"a+b:")),
]


def digits(name, stdin, total):
    return Case("digitadd", name, stdin, total)


def rejected(name, stdin, operand):
    return Case("digitadd", name, stdin, b"", status=1,
                error=b"digitadd: operand " + operand + b" is not a decimal number\n")


NINES_99 = b"9" * 99

CASES += [
    # digitadd: additions; the sum is written with no line end
    digits("example", b"123\n456\n", b"579"),
    digits("carry into a new digit", b"99\n1\n", b"100"),
    digits("longer second operand", b"1\n99\n", b"100"),
    digits("final carry", b"5\n5\n", b"10"),
    digits("zeros", b"0\n0\n", b"0"),
    digits("leading zeros stay", b"007\n1\n", b"008"),
    digits("99 nines and 1", NINES_99 + b"\n1\n", b"1" + b"0" * 99),
    digits("1 and 100 nines", b"1\n" + b"9" * 100 + b"\n", b"1" + b"0" * 100),
    digits("operands longer than 99 digits", b"9" * 100 + b" " + b"9" * 100,
           b"1" + b"9" * 99 + b"8"),
    digits("a million digits", b"5" * 10**6 + b"\n" + b"4" * 10**6 + b"\n", b"9" * 10**6),
    digits("operands around the size of a read",
           b"9" * ((1 << 18) - 1) + b" " + b"0" * (1 << 18) + b"1\n",
           b"01" + b"0" * ((1 << 18) - 1)),
    # digitadd: reading
    digits("second operand missing", b"007\n", b"007"),
    digits("empty input", b"", b""),
    digits("only white space", b"\n \t\r\n", b""),
    digits("white space of every kind is skipped", b"\n\n  \t12\r\n\v\f 34\t rest\n", b"46"),
    digits("text after b is not read", b"1 2 x\n", b"3"),
    Case("digitadd", "a file's rest after b is left for the next reader", b"1 2\nline 3\n",
         b"3", rest=b"\nline 3\n"),
    Case("digitadd", "a ends a byte before 256 KiB, b of seven digits",
         b"1" * ((1 << 18) - 1) + b" 1234567\nrest", b"1" * ((1 << 18) - 8) + b"2345678",
         rest=b"\nrest"),
    digits("eight digits, then one", b"12345678 1", b"12345679"),
    Case("digitadd", "a file of which an earlier reader has read a page", EARLIER_READ_PAGE,
         b"579", stdin_kind="file", stdin_offset=4096),
    Case("digitadd", "a file of which an earlier reader has read 10 bytes", EARLIER_READ_10,
         b"579", stdin_kind="file", stdin_offset=10),
    Case("digitadd", "the last token ends where a page-long file ends", b" " + b"7" * 4095,
         b"7" * 4095, stdin_kind="file", mappings_bottom_up=True),
    Case("digitadd", "b ends where a page-long file ends, 52 bytes in",
         b"1" * 51 + b" " + b"7" * 4044, b"7" * (4044 - 51) + b"8" * 51, stdin_kind="file",
         mappings_bottom_up=True),
    # Opened read-write as both (<>f >&0): the sum goes after b, over the bytes there.
    Case("digitadd", "standard output the same file as standard input", b"12 34\nREST",
         b"12 3446EST", stdin_kind="file", stdout_kind="stdin"),
    # digitadd: operands that are not decimal numbers
    rejected("a letter in a", b"12a 3\n", b"a"),
    rejected("a minus sign in b", b"12 -3\n", b"b"),
    rejected("a byte above 0x7f in a", b"\x80\n1\n", b"a"),
    rejected("a byte zero in b", b"1\n2\x003\n", b"b"),
    rejected("a is rejected before b is read", b"x", b"a"),
    # Rejected at the first byte, with nothing more read.
    Case("digitadd", "endless zero bytes are rejected", b"", b"", status=1,
         error=b"digitadd: operand a is not a decimal number\n", stdin_kind="zero device",
         memory_limit=64 << 20),
    Case("digitadd", "256 MiB of zero bytes in a pipe are rejected", b" 1 2", b"", status=1,
         error=b"digitadd: operand a is not a decimal number\n", leading_zeros=256 << 20,
         memory_limit=64 << 20),
    # digitadd: failures
    Case("digitadd", "64 MiB of blanks before each operand are not held",
         b" " * (64 << 20) + b"1" + b" " * (64 << 20) + b"2\n", b"3", memory_limit=32 << 20),
    Case("digitadd", "standard input is a directory", b"", b"", status=1,
         error=b"digitadd: cannot read standard input: ", stdin_kind="directory"),
    Case("digitadd", "standard output is full", b"1\n2\n", b"", status=1,
         error=b"digitadd: cannot write standard output: ", stdout_kind="full"),
    # The cause is the system's: a bad descriptor, or under Wine an invalid argument.
    Case("digitadd", "standard input is closed", b"", b"", status=1,
         error=b"digitadd: cannot read standard input: ", stdin_kind="closed"),
    Case("digitadd", "standard output is closed", b"1\n2\n", b"", status=1,
         error=b"digitadd: cannot write standard output: Bad file descriptor\n",
         stdout_kind="closed"),
    Case("digitadd", "a read fails in the middle of a", b"123", b"", status=1,
         error=b"digitadd: cannot read standard input: ", stdin_kind="nonblocking pipe"),
    Case("digitadd", "writing the sum fails", b"1" * 5000 + b" " + b"2" * 5000, b"3" * 5000,
         status=1, error=b"digitadd: cannot write standard output: ", stdout_kind="small file"),
    Case("digitadd", "a write of the sum times out", b"1" * 300_000 + b" 2",
         b"1" * 299_999 + b"3", status=1, error=b"digitadd: cannot write standard output: ",
         stdout_kind="socket", stdout_prefix=True, midway=Midway(after=b"")),
    Case("digitadd", "operand too large for memory", b"1" * (64 << 20) + b"\n1\n", b"",
         status=1, error=b"digitadd: not enough memory for the operands\n",
         memory_limit=48 << 20),
]

# Both programs: a file on standard input that changes while the sum is written. Each run
# either stops at the change, having written only true bytes, with the one line saying so, or
# (a signal sent by kill, which is no change) dies of it as by default.
SEVENS = b"7" * 10**6
CHANGING = SEVENS + b" " + SEVENS + b"\n"  # 1154 bytes in its last page: a cut by 100 keeps it
SEVENS_SUM = b"1" + b"5" * (10**6 - 1) + b"4"


def changing(program, name, status=1, sigbus_blocked=False, after=None, whole=False,
             **action):
    """A run on CHANGING in which the runner, once the sum has begun, does action; whole if
    the run may then write as far as all of a sum, some of its digits of the changed file,
    before it says that the file changed: where the file was held against writers, the
    writer's open broke the hold, and the run reads on; where it was read through checked
    copies, it stops at the first block that changed."""
    if program == "bigadd":
        output, start = session(SEVENS, SEVENS, SEVENS_SUM), b"a+b:"
    else:
        output, start = SEVENS_SUM, b"1"
    changed = program.encode() + b": standard input changed while it was read\n"
    error = None if status < 0 else changed
    return Case(program, name, CHANGING, output, status=status, error=error,
                stdin_kind="file", stdout_prefix=not whole, stdout_digits_may_differ=whole,
                sigbus_blocked=sigbus_blocked, midway=Midway(after=after or start, **action))


for changed_program in ("bigadd", "digitadd"):
    CASES += [
        changing(changed_program, "the file cut to nothing while the sum is written", cut_to=0,
                 faults=True),
        changing(changed_program, "the file cut inside its last page while the sum is written",
                 cut_to=len(CHANGING) - 100),
        changing(changed_program, "8 bytes in the middle of b overwritten while the sum is written",
                 write_at=len(SEVENS) + 1 + len(SEVENS) // 2, data=b"x" * 8),
        changing(changed_program, "a digit of b written over with another while the sum is written",
                 write_at=len(SEVENS) + 1 + len(SEVENS) // 2, data=b"8", whole=True),
        changing(changed_program, "the file cut with SIGBUS blocked at the start",
                 sigbus_blocked=True, cut_to=0, faults=True),
        changing(changed_program, "a SIGBUS sent by kill is no change", status=-signal.SIGBUS,
                 signal=signal.SIGBUS),
    ]
# Into a pipe, a held operand's echo is copied a block at a time before it is written, so the
# copy meets the cut page in the program, as the sum's reads do.
CASES.append(changing("bigadd", "the file cut to nothing while a is echoed",
                      after=PROMPT_A + PROMPT_B + b"a:", cut_to=0, faults=True))

# Short operands in blocks of their own, read through checked copies (the file opened for
# reading and writing, which the system will not hold): each is read through a room of its own.
APART = b"123" + b" " * 65_533 + b"456"
CASES += [
    Case("bigadd", "short operands blocks apart, through checked copies", APART,
         session(b"123", b"456", b"579"), stdin_kind="file opened for writing"),
    Case("digitadd", "short operands blocks apart, through checked copies", APART, b"579",
         stdin_kind="file opened for writing"),
]

# Only a mapping is guarded against SIGBUS: anything else leaves the signal as it was handed
# on, even blocked with one pending. A file that an earlier reader has read to its end holds
# nothing more to map.
LONG_PAIR = b"1" * 200_000 + b" " + b"8" * 200_000 + b"\n"
LONG_PAIR_SUM = b"9" * 200_000
EMPTY_OUTPUT = {"bigadd": session(b"", b"", b""), "digitadd": b""}
for program_name in ("bigadd", "digitadd"):
    pair_output = (session(b"1" * 200_000, b"8" * 200_000, LONG_PAIR_SUM)
                   if program_name == "bigadd" else LONG_PAIR_SUM)
    CASES += [
        Case(program_name, "a pipe, SIGBUS blocked and pending at the start", LONG_PAIR,
             pair_output, sigbus_blocked=True, sigbus_pending=True),
        Case(program_name, "a file an earlier reader has read to its end", b"123 456\n",
             EMPTY_OUTPUT[program_name], stdin_kind="file", stdin_offset=8, rest=b""),
    ]


# Both programs: long operands of digits in no order that a register's width divides, with
# carries that run across many registers, which is where the widest ways of adding are taken.
# Their sums come from decimal_sum below, apart from the programs.
def digit_run(length, seed):
    """length digits, the same on every run, repeating only every 997."""
    block = bytes(random.Random(seed).choices(b"0123456789", k=997))
    return (block * (length // len(block) + 1))[:length]


def decimal_sum(a, b):
    """The digits of a + b as the programs write them: as long as the longer operand, and one
    digit longer where a carry comes out of the last. Added 18 digits at a time."""
    width = max(len(a), len(b))
    a, b = a.rjust(width, b"0"), b.rjust(width, b"0")
    pieces = []
    carry = 0
    for end in range(width, 0, -18):
        start = max(end - 18, 0)
        carry, piece = divmod(int(a[start:end]) + int(b[start:end]) + carry, 10 ** (end - start))
        pieces.append(b"%0*d" % (end - start, piece))
    if carry:
        pieces.append(b"1")
    return b"".join(reversed(pieces))


def carried_across(a, b, at, length):
    """a and b with a carry made at digit at from the right, which runs through length digits
    of sum 9 above it."""
    a, b = bytearray(a), bytearray(b)
    a[-1 - at] = b[-1 - at] = ord("5")
    for i in range(at + 1, at + 1 + length):
        b[-1 - i] = ord("9") - a[-1 - i] + ord("0")
    return bytes(a), bytes(b)


LONG_B = digit_run(400_013, 2)
# a's digits just above b's are nines, so that the carry out of b's top runs on through them.
LONG_A = digit_run(600_007 - 400_013 - 500, 1) + b"9" * 500 + digit_run(400_013, 3)
LONG_A, LONG_B = carried_across(LONG_A, LONG_B, 100_000, 3000)
LONG_A, LONG_B = carried_across(LONG_A, LONG_B, 400_013 - 700, 699)
for long_program in ("bigadd", "digitadd"):
    for long_name, long_a, long_b, long_file in (
            ("long operands of mixed digits from a pipe", LONG_A, LONG_B, False),
            ("long operands of mixed digits from a pipe, b the longer", LONG_B, LONG_A, False),
            ("long operands of mixed digits from a file", LONG_A, LONG_B, True)):
        long_sum = decimal_sum(long_a, long_b)
        CASES.append(Case(long_program, long_name, long_a + b"\n" + long_b + b"\nrest\n",
                          session(long_a, long_b, long_sum) if long_program == "bigadd"
                          else long_sum, rest=b"\nrest\n" if long_file else None))


# The tokens that Windows' text mode gives, which a Windows build read files and pipes in
# before it read them as bytes: the output below is what that build wrote. CR, alone or
# before LF, is white space; a Ctrl-Z ends the input there. Each input with a, b, their sum
# and the rest of a file after b.
CTRL_Z = b"\x1a"
LONG_SEVENS = b"7" * ((1 << 20) + 1)  # past the first MiB of a file, as it is searched
TEXT_MODE = [
    ("CR LF line ends", b"12\r\n34\r\nrest\r\n", b"12", b"34", b"46", b"\r\nrest\r\n"),
    ("lone CRs", b"12\r34\r", b"12", b"34", b"46", b"\r"),
    ("a CR before CR LF", b"12\r\r\n34", b"12", b"34", b"46", b""),
    ("a CR at the end", b"12\r", b"12", b"", b"12", b""),
    ("empty CR LF lines", b"\r\n12\r\n\r\n34", b"12", b"34", b"46", b""),
    ("long operands on CR LF lines", b"5" * 70000 + b"\r\n" + b"5" * 70000 + b"\r\n",
     b"5" * 70000, b"5" * 70000, b"1" + b"1" * 69999 + b"0", b"\r\n"),
    ("a Ctrl-Z at the start", CTRL_Z + b"12 34\n", b"", b"", b"", CTRL_Z + b"12 34\n"),
    ("a Ctrl-Z alone", CTRL_Z, b"", b"", b"", CTRL_Z),
    ("a Ctrl-Z inside a", b"1" + CTRL_Z + b"2 34\n", b"1", b"", b"1", CTRL_Z + b"2 34\n"),
    ("a Ctrl-Z inside b", b"12 3" + CTRL_Z + b"4\n", b"12", b"3", b"15", CTRL_Z + b"4\n"),
    ("a Ctrl-Z just after b", b"12 34" + CTRL_Z + b"56\n", b"12", b"34", b"46",
     CTRL_Z + b"56\n"),
    ("a Ctrl-Z after b and a blank", b"12 34 " + CTRL_Z, b"12", b"34", b"46", b" " + CTRL_Z),
    ("a Ctrl-Z before b", b"12 " + CTRL_Z + b" 34", b"12", b"", b"12", CTRL_Z + b" 34"),
    ("a Ctrl-Z after a CR", b"12\r" + CTRL_Z + b"34", b"12", b"", b"12", CTRL_Z + b"34"),
    ("a Ctrl-Z on a CR LF line of its own", b"1\r\n" + CTRL_Z + b"\r\n2\r\n", b"1", b"",
     b"1", CTRL_Z + b"\r\n2\r\n"),
    ("a Ctrl-Z past a read of a pipe", b"9" * 70000 + CTRL_Z + b"9 1", b"9" * 70000, b"",
     b"9" * 70000, CTRL_Z + b"9 1"),
    ("a Ctrl-Z past the first MiB of a file", LONG_SEVENS + CTRL_Z + b" 1", LONG_SEVENS, b"",
     LONG_SEVENS, CTRL_Z + b" 1"),
]
for text_name, text, text_a, text_b, text_sum, text_rest in TEXT_MODE:
    for text_program, text_output in (("bigadd", session(text_a, text_b, text_sum)),
                                      ("digitadd", text_sum)):
        CASES += [
            Case(text_program, f"text mode's tokens from a pipe: {text_name}", text,
                 text_output, windows_only=CTRL_Z in text),
            Case(text_program, f"text mode's tokens from a file: {text_name}", text,
                 text_output, rest=text_rest, windows_only=CTRL_Z in text),
        ]
