// Tests of the reads after the token scan: the fingerprints, and the copies checked against them.
#include "input/block_fingerprint.hpp"
#include "input/checked_reads.hpp"
#include "input/input.hpp"
#include "input/version_gate.hpp"
#include "read_token.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The CRC-32C of bytes, a bit at a time by the polynomial: the fingerprint these blocks were known
// by before, which a writer could keep.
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

std::string digits(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::string text(count, '0');
    for (char &c : text) {
        c = static_cast<char>('0' + random() % 10);
    }
    return text;
}

// A key drawn as a run draws it; static, not on the stack: 64 KiB.
const fingerprint_key &drawn_key()
{
    static fingerprint_key key;
    static const bool drawn = draw_fingerprint_key(key);
    EXPECT_TRUE(drawn);
    return key;
}

// The same on every processor, whatever its byte order: words little-endian, the last filled
// up with zero bytes, each pair's sum modulo 2^32 multiplied out to 64 bits.
TEST(block_fingerprint, is_nh_over_little_endian_words)
{
    static fingerprint_key key;
    for (std::size_t i = 0; i < std::size(key.words); ++i) {
        key.words[i] = static_cast<std::uint32_t>(i + 1);
    }
    key.words[1] = 0xFFFFFFFFU;
    EXPECT_EQ(fingerprint_of(key, "", 0), 0U);
    // (1 + 0x04030201) (0xFFFFFFFF + 0x08070605 mod 2^32)
    EXPECT_EQ(fingerprint_of(key, "\x01\x02\x03\x04\x05\x06\x07\x08", 8),
              std::uint64_t{0x04030202} * 0x08070604U);
    // The last word filled up with zero bytes: (1 + 0x09) (0xFFFFFFFF + 0), then the pair
    // (3 + 0x0C0B0A09) (4 + 0x0E0D), carried modulo 2^64.
    EXPECT_EQ(fingerprint_of(key, "\x09", 1), std::uint64_t{0x0A} * 0xFFFFFFFFU);
    EXPECT_EQ(fingerprint_of(key, "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E", 14),
              std::uint64_t{0x04030202} * 0x08070604U + std::uint64_t{0x0C0B0A0C} * 0x0E11U);
}

// Keys drawn for two runs differ, and so do their fingerprints of the same block.
TEST(block_fingerprint, is_keyed_for_each_run)
{
    static fingerprint_key first;
    static fingerprint_key second;
    ASSERT_TRUE(draw_fingerprint_key(first));
    ASSERT_TRUE(draw_fingerprint_key(second));
    const std::string block = digits(fingerprint_block, 9);
    EXPECT_NE(fingerprint_of(first, block.data(), block.size()),
              fingerprint_of(second, block.data(), block.size()));
    EXPECT_EQ(fingerprint_of(first, block.data(), block.size()),
              fingerprint_of(first, block.data(), block.size()));
}

// A block of digits and another, each of its digits' lowest bits flipped at some of 40
// places, chosen (by elimination over GF(2)) so that the CRC-32C of the two is the same: a
// change a writer could make to keep a fingerprint that is no secret and linear.
std::pair<std::string, std::string> blocks_of_one_crc()
{
    const std::string block = digits(fingerprint_block, 17);
    const std::uint32_t crc = crc_by_bits(block);
    constexpr std::size_t places = 40;
    // Each place's effect on the CRC, and which places a combination flips.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> rows;
    for (std::size_t k = 0; k < places; ++k) {
        std::string flipped = block;
        flipped[k * 1500] = static_cast<char>(flipped[k * 1500] ^ 1);
        rows.emplace_back(crc_by_bits(flipped) ^ crc, std::uint64_t{1} << k);
    }
    for (std::uint32_t bit = 1U << 31; bit != 0; bit >>= 1) {
        const auto pivot = std::find_if(rows.begin(), rows.end(),
                                        [bit](const auto &row) { return (row.first & bit) != 0; });
        if (pivot == rows.end()) {
            continue;
        }
        const auto chosen = *pivot;
        rows.erase(pivot);
        for (auto &row : rows) {
            if ((row.first & bit) != 0) {
                row = {row.first ^ chosen.first, row.second ^ chosen.second};
            }
        }
    }
    // More places than the CRC has bits: some combination left has no effect at all.
    std::string changed = block;
    for (std::size_t k = 0; k < places; ++k) {
        if ((rows.at(0).second >> k & 1U) != 0) {
            changed[k * 1500] = static_cast<char>(changed[k * 1500] ^ 1);
        }
    }
    return {block, changed};
}

TEST(block_fingerprint, tells_a_change_that_keeps_the_crc32c)
{
    const auto [block, changed] = blocks_of_one_crc();
    ASSERT_NE(block, changed);
    ASSERT_EQ(crc_by_bits(block), crc_by_bits(changed));
    ASSERT_EQ(changed.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_NE(fingerprint_of(drawn_key(), block.data(), block.size()),
              fingerprint_of(drawn_key(), changed.data(), changed.size()));
}

// The same change made to a file read through checked copies, once the scan has ended: the
// read of the operand after it shuts the gate.
TEST(block_fingerprint, a_run_tells_a_change_that_keeps_the_crc32c)
{
    const auto [block, changed] = blocks_of_one_crc();
    const scratch_file f(block + " 5\n");
    input in;
    in.open(f.descriptor(), input_way::map_unheld);
    ASSERT_EQ(in.kept_in(), where_kept::checked_file);
    token a;
    token b;
    ASSERT_EQ(read_token(in, a), outcome::ok);
    ASSERT_EQ(read_token(in, b), outcome::ok);
    const input_bytes held = in.finish();
    ASSERT_TRUE(in.gate().one_version());
    f.reset(changed + " 5\n");
    static char room[reader_room];
    operand_reader reader(held.operand(a.begin, a.length), room);
    reader.read(0, fingerprint_block);
    EXPECT_FALSE(in.gate().one_version());
}

// Bytes fingerprinted as the token scan fingerprints them, from position 0.
struct fingerprinted {
    std::string bytes;
    std::vector<block_fingerprint> fingerprints;
    block_fingerprints table;
    mutable version_gate gate; // which a reader shuts

    explicit fingerprinted(std::string text) : bytes(std::move(text))
    {
        for (std::size_t p = 0; p < bytes.size(); p += fingerprint_block) {
            fingerprints.push_back(fingerprint_of(drawn_key(), bytes.data() + p,
                                                  std::min(fingerprint_block, bytes.size() - p)));
        }
        table = {bytes.data(), bytes.size(), fingerprints.data(), &drawn_key()};
    }

    [[nodiscard]] operand_bytes operand(std::size_t at, std::size_t length) const
    {
        return {bytes.data() + at, length, &table, at, &gate};
    }
};

// Reads that go up, that go down and that jump, across the blocks' edges: each gives the bytes
// where they lie, and the gate stays open.
TEST(operand_reader, gives_the_bytes_however_it_is_read)
{
    const fingerprinted file(digits(5 * fingerprint_block + 77, 1));
    const std::size_t at = fingerprint_block - 3;
    const std::size_t length = 4 * fingerprint_block;
    const operand_bytes operand = file.operand(at, length);
    const std::vector<std::pair<std::size_t, std::size_t>> reads = {
        {0, 1},
        {0, fingerprint_block},
        {3, fingerprint_block},
        {fingerprint_block, fingerprint_block},
        {5, 10},
        {3 * fingerprint_block + 2, fingerprint_block - 2},
        {2 * fingerprint_block, 1},
        {1, 3},
        {length - 1, 1},
        {length - fingerprint_block, fingerprint_block},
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

// A block reader's reads, each within one block, going up, going down and jumping, at an
// operand that starts on a block's edge and within one: each gives the bytes where they lie,
// up to the block's end, and the gate stays open; where the operand has no fingerprints, the
// bytes where they lie, all the rest of them.
TEST(block_reader, gives_the_bytes_of_a_block_however_it_is_read)
{
    const fingerprinted file(digits(7 * fingerprint_block, 4));
    for (const std::size_t at : {std::size_t{0}, std::size_t{12345}}) {
        SCOPED_TRACE("operand at " + std::to_string(at));
        const std::size_t length = 5 * fingerprint_block + 99;
        static char room[block_reader_room];
        block_reader reader(file.operand(at, length), room);
        for (const std::size_t from :
             {std::size_t{0}, fingerprint_block - at % fingerprint_block, 3 * fingerprint_block,
              length - 1, std::size_t{5}, 2 * fingerprint_block + 1, 4 * fingerprint_block + 7,
              fingerprint_block + 3}) {
            SCOPED_TRACE("from " + std::to_string(from));
            const std::size_t left = reader.left_in_block(from);
            EXPECT_EQ((at + from) % fingerprint_block + left, fingerprint_block);
            const std::size_t count = std::min(left, length - from);
            EXPECT_EQ(std::string(reader.read(from), count), file.bytes.substr(at + from, count));
            EXPECT_EQ(reader.in_block_before(from),
                      std::min(from, (at + from) % fingerprint_block));
        }
        EXPECT_TRUE(file.gate.one_version());
        block_reader plain(operand_bytes{file.bytes.data() + at, length}, room);
        EXPECT_EQ(plain.left_in_block(10), length - 10);
        EXPECT_EQ(plain.in_block_before(10), 10U);
        EXPECT_EQ(plain.read(10), file.bytes.data() + at + 10);
    }
}

// A block reader keeps each block it copied until a block four on takes its slot: a block
// changed in the file once copied still gives the bytes checked, with the gate open, while the
// three blocks after it are read; a block read again after that is copied again, and told.
TEST(block_reader, keeps_a_block_until_a_block_four_on_takes_its_slot)
{
    const std::string text = digits(7 * fingerprint_block, 5);
    fingerprinted file(text);
    static char room[block_reader_room];
    block_reader reader(file.operand(0, file.bytes.size()), room);
    reader.read(0);
    file.bytes[7] = file.bytes[7] == '1' ? '2' : '1';
    for (std::size_t k = 1; k < block_reader_slots; ++k) {
        reader.read(k * fingerprint_block);
        EXPECT_EQ(std::string(reader.read(0), 10), text.substr(0, 10));
    }
    EXPECT_TRUE(file.gate.one_version());
    reader.read(block_reader_slots * fingerprint_block);
    reader.read(0);
    EXPECT_FALSE(file.gate.one_version());
}

// A change to digits and their places that keeps the digits digits: the bytes set at p before
// the file is fingerprinted, and those that stand after.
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

// A block changed since it was fingerprinted: the read that reaches it shuts the gate, going up and
// going down, wherever in the block the change lies, and only that read; and hands out zero
// bytes for it, none of the other version.
TEST(operand_reader, tells_a_block_changed_since_it_was_fingerprinted)
{
    for (const digits_change &change : digits_changes()) {
        for (const std::size_t p :
             {fingerprint_block, fingerprint_block + 1, 2 * fingerprint_block - 30000}) {
            SCOPED_TRACE(change.name + " at " + std::to_string(p));
            std::string text = digits(3 * fingerprint_block, 2);
            set(text, p, change.before);
            fingerprinted file(text);
            set(file.bytes, p, change.after);
            ASSERT_NE(file.bytes, text);
            static char room[reader_room];
            operand_reader up(file.operand(0, file.bytes.size()), room);
            up.read(0, 10);
            EXPECT_TRUE(file.gate.one_version());
            const char *got = up.read(fingerprint_block - 5, 10);
            EXPECT_FALSE(file.gate.one_version());
            EXPECT_EQ(std::string(got, 5), text.substr(fingerprint_block - 5, 5));
            EXPECT_EQ(std::string(got + 5, 5), std::string(5, '\0'));
            file.gate = version_gate{};
            operand_reader down(file.operand(0, file.bytes.size()), room);
            down.read(2 * fingerprint_block, fingerprint_block);
            EXPECT_TRUE(file.gate.one_version());
            down.read(fingerprint_block + 9, fingerprint_block);
            EXPECT_FALSE(file.gate.one_version());
        }
    }
}

} // namespace
