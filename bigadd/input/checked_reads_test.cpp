// Tests of the reads after the token scan: the prints, and the copies checked against them.
#include "checked_reads.hpp"
#include "crc32c.hpp"
#include "version_gate.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The CRC of a byte at a time, by the polynomial: what the eight-byte steps must equal.
std::uint32_t crc_by_bits(const std::string &bytes)
{
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ ((crc & 1U) != 0 ? 0x82F63B78U : 0U);
        }
    }
    return ~crc;
}

TEST(crc32c, gives_the_check_values_of_castagnoli)
{
    // The standard check value, and those of RFC 3720 (iSCSI), B.4.
    EXPECT_EQ(crc32c(0, "123456789", 9), 0xE3069283U);
    EXPECT_EQ(crc32c(0, std::string(32, '\0').data(), 32), 0x8A9136AAU);
    EXPECT_EQ(crc32c(0, std::string(32, '\xff').data(), 32), 0x62A8AB43U);
    EXPECT_EQ(crc32c(0, "", 0), 0U);
}

const char *way_name(crc_way w)
{
    return w == crc_way::tables ? "tables" : "the processor's instruction";
}

// Each way, at every length and from every alignment, carried on from a cut anywhere.
class crc32c_ways : public testing::TestWithParam<crc_way>
{
};

TEST_P(crc32c_ways, equal_the_rule_at_every_length_and_carry_on)
{
    const crc_way w = GetParam();
    if (!for_tests::crc_way_supported(w)) {
        GTEST_SKIP() << "this processor has not got " << way_name(w) << " (SSE4.2's crc32)";
    }
    std::mt19937 random(20270101);
    std::string bytes(300, '\0');
    for (char &c : bytes) {
        c = static_cast<char>(random());
    }
    for (std::size_t start = 0; start < 8; ++start) {
        for (std::size_t length = 0; start + length <= bytes.size(); ++length) {
            const std::string part = bytes.substr(start, length);
            const char *p = bytes.data() + start;
            ASSERT_EQ(for_tests::crc32c(0, p, length, w), crc_by_bits(part))
                << "from " << start << ", length " << length;
            for (const std::size_t cut : {std::size_t{1}, length / 3}) {
                if (cut <= length) {
                    ASSERT_EQ(for_tests::crc32c(for_tests::crc32c(0, p, cut, w), p + cut,
                                                length - cut, w),
                              crc_by_bits(part))
                        << "from " << start << ", length " << length << " cut at " << cut;
                }
            }
        }
    }
    EXPECT_EQ(crc32c(0, bytes.data(), bytes.size()), crc_by_bits(bytes)) << "the way chosen";
}

INSTANTIATE_TEST_SUITE_P(each_way, crc32c_ways,
                         testing::Values(crc_way::tables, crc_way::instruction),
                         [](const testing::TestParamInfo<crc_way> &way) {
                             return way.param == crc_way::tables ? "tables" : "instruction";
                         });

// Bytes printed as the token scan prints them, from position 0.
struct printed {
    std::string bytes;
    std::vector<std::uint32_t> prints;
    block_prints table;
    mutable version_gate gate; // which a reader shuts

    explicit printed(std::string text) : bytes(std::move(text))
    {
        for (std::size_t p = 0; p < bytes.size(); p += print_block) {
            prints.push_back(crc32c(0, bytes.data() + p, std::min(print_block, bytes.size() - p)));
        }
        table = {bytes.data(), bytes.size(), prints.data()};
    }

    [[nodiscard]] operand_bytes operand(std::size_t at, std::size_t length) const
    {
        return {bytes.data() + at, length, &table, at, &gate};
    }
};

std::string digits(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::string text(count, '0');
    for (char &c : text) {
        c = static_cast<char>('0' + random() % 10);
    }
    return text;
}

// Reads that go up, that go down and that jump, across the blocks' edges: each gives the bytes
// where they lie, and the gate stays open.
TEST(operand_reader, gives_the_bytes_however_it_is_read)
{
    const printed file(digits(5 * print_block + 77, 1));
    const std::size_t at = print_block - 3;
    const std::size_t length = 4 * print_block;
    const operand_bytes operand = file.operand(at, length);
    const std::vector<std::pair<std::size_t, std::size_t>> reads = {
        {0, 1},
        {0, print_block},
        {3, print_block},
        {print_block, print_block},
        {5, 10},
        {3 * print_block + 2, print_block - 2},
        {2 * print_block, 1},
        {1, 3},
        {length - 1, 1},
        {length - print_block, print_block},
        {100, 0},
    };
    static char room[reader_room];
    for (const bool checked : {true, false}) {
        operand_reader reader(checked ? operand : operand_bytes{operand.text, length}, room);
        for (const auto &[from, count] : reads) {
            SCOPED_TRACE(std::to_string(from) + "+" + std::to_string(count));
            EXPECT_EQ(std::string(reader.read(from, count), count),
                      file.bytes.substr(at + from, count));
        }
        EXPECT_TRUE(file.gate.one_version());
    }
}

// A change to digits and their places that keeps the digits digits: the bytes set at p before
// the file is printed, and those that stand after.
struct digits_change {
    std::string name;
    std::vector<std::pair<std::size_t, std::string>> before;
    std::vector<std::pair<std::size_t, std::string>> after;
};

std::vector<digits_change> digits_changes()
{
    std::vector<digits_change> changes = {
        {"a digit", {{0, "7"}}, {{0, "8"}}},
        {"three adjacent digits permuted", {{0, "213"}}, {{0, "132"}}},
        {"+1, -2, +1 at three equally spaced digits",
         {{0, "4"}, {500, "4"}, {1000, "4"}},
         {{0, "5"}, {500, "2"}, {1000, "5"}}},
        {"two far-apart digits swapped", {{0, "1"}, {20000, "9"}}, {{0, "9"}, {20000, "1"}}},
    };
    for (const std::size_t k : {std::size_t{2}, std::size_t{5}, std::size_t{16}}) {
        changes.push_back({std::to_string(k) + " adjacent digits rewritten at random",
                           {{0, digits(k, static_cast<unsigned>(k))}},
                           {{0, digits(k, static_cast<unsigned>(k) + 100)}}});
    }
    return changes;
}

void set(std::string &bytes, std::size_t p,
         const std::vector<std::pair<std::size_t, std::string>> &parts)
{
    for (const auto &[offset, text] : parts) {
        bytes.replace(p + offset, text.size(), text);
    }
}

// A block changed since it was printed: the read that reaches it shuts the gate, going up and
// going down, wherever in the block the change lies, and only that read; and hands out zero
// bytes for it, none of the other version.
TEST(operand_reader, tells_a_block_changed_since_it_was_printed)
{
    for (const digits_change &change : digits_changes()) {
        for (const std::size_t p : {print_block, print_block + 1, 2 * print_block - 30000}) {
            SCOPED_TRACE(change.name + " at " + std::to_string(p));
            std::string text = digits(3 * print_block, 2);
            set(text, p, change.before);
            printed file(text);
            set(file.bytes, p, change.after);
            ASSERT_NE(file.bytes, text);
            static char room[reader_room];
            operand_reader up(file.operand(0, file.bytes.size()), room);
            up.read(0, 10);
            EXPECT_TRUE(file.gate.one_version());
            const char *got = up.read(print_block - 5, 10);
            EXPECT_FALSE(file.gate.one_version());
            EXPECT_EQ(std::string(got, 5), text.substr(print_block - 5, 5));
            EXPECT_EQ(std::string(got + 5, 5), std::string(5, '\0'));
            file.gate = version_gate{};
            operand_reader down(file.operand(0, file.bytes.size()), room);
            down.read(2 * print_block, print_block);
            EXPECT_TRUE(file.gate.one_version());
            down.read(print_block + 9, print_block);
            EXPECT_FALSE(file.gate.one_version());
        }
    }
}

} // namespace
