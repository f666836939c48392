"""What bigadd writes: its prompts and a whole run's output. Apart from the table of cases, so
that the runners that need only these do not build the table's long inputs."""

PROMPT_A = b"\xca\xe4\xc8\xeb" b"a:"  # "输入a:" in GBK
PROMPT_B = b"\xca\xe4\xc8\xeb" b"b:"  # "输入b:" in GBK


def session(a: bytes, b: bytes, total: bytes) -> bytes:
    """What bigadd writes for a run that reads a and b and finds their sum total."""
    return PROMPT_A + PROMPT_B + b"a:" + a + b"\nb:" + b + b"\na+b:" + total + b"\n"
