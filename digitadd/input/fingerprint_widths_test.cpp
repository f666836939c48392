// Tests of the block fingerprint at each vector width against its plain rule; a width this
// processor has not got is skipped, by name.
#include "fingerprint_widths.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{

// A key of random words, drawn from a seed so that a failure can be had again. Static, not on
// the stack: 64 KiB.
const fingerprint_key &key_of(unsigned seed)
{
    static fingerprint_key key;
    std::mt19937 random(seed);
    for (std::uint32_t &word : key.words) {
        word = static_cast<std::uint32_t>(random());
    }
    return key;
}

std::vector<char> bytes_of(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<char> bytes(count);
    for (char &c : bytes) {
        c = static_cast<char>(random());
    }
    return bytes;
}

class fingerprint_at_width : public testing::TestWithParam<fingerprint_width>
{
  protected:
    void SetUp() override
    {
        if (!fingerprint_width_supported(GetParam())) {
            GTEST_SKIP() << "this processor has not got " << fingerprint_width_name(GetParam());
        }
    }
};

// Every length up to a few steps of the widest width, lengths about each step's bound and the
// block's, and the bytes at every alignment a load can meet: each the rule's fingerprint, and where
// copied, the copy the very bytes.
TEST_P(fingerprint_at_width, is_the_rule_at_every_length_and_alignment)
{
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 260; ++n) {
        lengths.push_back(n);
    }
    for (const std::size_t n : {1023U, 1024U, 1025U, 4096U + 7U}) {
        lengths.push_back(n);
    }
    for (std::size_t n = fingerprint_block - 70; n <= fingerprint_block; ++n) {
        lengths.push_back(n);
    }
    const std::vector<char> bytes = bytes_of(fingerprint_block + 64, 1);
    std::vector<char> copy(fingerprint_block + 128);
    unsigned seed = 0;
    for (const std::size_t n : lengths) {
        const std::size_t offset = n % 64;
        const fingerprint_key &key = key_of(++seed % 4);
        const char *at = bytes.data() + offset;
        const block_fingerprint rule = fingerprint_by_rule(key, at, n);
        EXPECT_EQ(fingerprint_at(GetParam(), key, at, nullptr, n), rule) << n << " bytes";
        std::fill(copy.begin(), copy.end(), '\0');
        char *to = copy.data() + (63 - offset);
        EXPECT_EQ(fingerprint_at(GetParam(), key, at, to, n), rule) << n << " bytes, copied";
        EXPECT_EQ(std::string(to, n), std::string(at, n)) << n << " bytes, copied";
        EXPECT_EQ(std::string(to + n, 8), std::string(8, '\0')) << n << " bytes: past the copy";
    }
}

// The lanes' sums wrap modulo 2^32 and their products and the fingerprint modulo 2^64 as the rule's
// do: bytes and key words at their extremes.
TEST_P(fingerprint_at_width, wraps_as_the_rule_does)
{
    static fingerprint_key key;
    for (const std::uint32_t k : {0U, 1U, 0x7FFFFFFFU, 0x80000000U, 0xFFFFFFFFU}) {
        std::fill(std::begin(key.words), std::end(key.words), k);
        for (const char c : {'\0', '\x01', '\x7F', '\x80', '\xFF'}) {
            const std::vector<char> bytes(fingerprint_block, c);
            EXPECT_EQ(fingerprint_at(GetParam(), key, bytes.data(), nullptr, bytes.size()),
                      fingerprint_by_rule(key, bytes.data(), bytes.size()))
                << "key words " << k << ", bytes " << static_cast<int>(c);
        }
    }
}

std::string name_of(const testing::TestParamInfo<fingerprint_width> &param)
{
    return fingerprint_width_name(param.param);
}

INSTANTIATE_TEST_SUITE_P(each_width, fingerprint_at_width,
                         testing::ValuesIn(all_fingerprint_widths), name_of);

// The way a run takes is the widest the processor has, as the tests above compare.
TEST(fingerprint_widths, a_run_takes_the_widest_supported)
{
    fingerprint_width widest = fingerprint_width::portable;
    for (const fingerprint_width w : all_fingerprint_widths) {
        if (fingerprint_width_supported(w)) {
            widest = w;
        }
    }
    const fingerprint_key &key = key_of(9);
    const std::vector<char> bytes = bytes_of(1000, 9);
    EXPECT_EQ(fingerprint_of(key, bytes.data(), bytes.size()),
              fingerprint_at(widest, key, bytes.data(), nullptr, bytes.size()));
    std::printf("fingerprint widths run:");
    for (const fingerprint_width w : all_fingerprint_widths) {
        if (fingerprint_width_supported(w)) {
            std::printf(" %s", fingerprint_width_name(w));
        }
    }
    std::printf("\n");
}

} // namespace
