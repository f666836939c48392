// How writing a sum ended.
#pragma once

// input_changed: a byte of the operands was no longer what the token scan found, as happens
// when a mapped input changes while it is read. failed: with errno telling why.
enum class writing { ok, failed, input_changed };
