#include "halftile/bc6h.hpp"

#include <array>
#include <bit>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <utility>

namespace bc6h {
namespace {

// Endpoint fields of a block: endpoint (w, x, y, z) times 3 plus channel (r, g, b).
enum Field : std::uint8_t { RW, GW, BW, RX, GX, BX, RY, GY, BY, RZ, GZ, BZ };
constexpr unsigned field_count = 12;

// Consecutive block bits that fill field bits first_bit .. first_bit + length - 1.
struct Run {
    Field field;
    std::uint8_t first_bit;
    std::uint8_t length;
};

constexpr std::size_t max_runs = 24;

struct Mode {
    std::uint8_t mode_bits = 0;
    std::uint8_t regions = 0;
    bool transformed = false;
    std::uint8_t endpoint_bits = 0;
    std::array<std::uint8_t, 3> delta_bits{};  // per channel; equals endpoint_bits when not transformed
    std::uint8_t run_count = 0;
    std::array<Run, max_runs> runs{};
};

constexpr Mode make_mode(std::uint8_t mode_bits, std::uint8_t regions, bool transformed, std::uint8_t endpoint_bits,
                         std::array<std::uint8_t, 3> delta_bits, std::initializer_list<Run> runs) {
    Mode mode{mode_bits, regions, transformed, endpoint_bits, delta_bits, 0, {}};
    for (const Run& run : runs) mode.runs[mode.run_count++] = run;
    return mode;
}

// The 14 modes in the order of their numbers 1 to 14. Modes 13 and 14 store the top
// bits of their base endpoints highest bit first, hence the single-bit runs there.
constexpr std::array<Mode, 14> modes = {
    make_mode(2, 2, true, 10, {5, 5, 5},
              {{GY, 4, 1}, {BY, 4, 1}, {BZ, 4, 1}, {RW, 0, 10}, {GW, 0, 10}, {BW, 0, 10}, {RX, 0, 5},
               {GZ, 4, 1}, {GY, 0, 4}, {GX, 0, 5}, {BZ, 0, 1}, {GZ, 0, 4}, {BX, 0, 5}, {BZ, 1, 1},
               {BY, 0, 4}, {RY, 0, 5}, {BZ, 2, 1}, {RZ, 0, 5}, {BZ, 3, 1}}),
    make_mode(2, 2, true, 7, {6, 6, 6},
              {{GY, 5, 1}, {GZ, 4, 1}, {GZ, 5, 1}, {RW, 0, 7}, {BZ, 0, 1}, {BZ, 1, 1}, {BY, 4, 1}, {GW, 0, 7},
               {BY, 5, 1}, {BZ, 2, 1}, {GY, 4, 1}, {BW, 0, 7}, {BZ, 3, 1}, {BZ, 5, 1}, {BZ, 4, 1}, {RX, 0, 6},
               {GY, 0, 4}, {GX, 0, 6}, {GZ, 0, 4}, {BX, 0, 6}, {BY, 0, 4}, {RY, 0, 6}, {RZ, 0, 6}}),
    make_mode(5, 2, true, 11, {5, 4, 4},
              {{RW, 0, 10}, {GW, 0, 10}, {BW, 0, 10}, {RX, 0, 5}, {RW, 10, 1}, {GY, 0, 4}, {GX, 0, 4},
               {GW, 10, 1}, {BZ, 0, 1}, {GZ, 0, 4}, {BX, 0, 4}, {BW, 10, 1}, {BZ, 1, 1}, {BY, 0, 4},
               {RY, 0, 5}, {BZ, 2, 1}, {RZ, 0, 5}, {BZ, 3, 1}}),
    make_mode(5, 2, true, 11, {4, 5, 4},
              {{RW, 0, 10}, {GW, 0, 10}, {BW, 0, 10}, {RX, 0, 4}, {RW, 10, 1}, {GZ, 4, 1}, {GY, 0, 4},
               {GX, 0, 5}, {GW, 10, 1}, {GZ, 0, 4}, {BX, 0, 4}, {BW, 10, 1}, {BZ, 1, 1}, {BY, 0, 4},
               {RY, 0, 4}, {BZ, 0, 1}, {BZ, 2, 1}, {RZ, 0, 4}, {GY, 4, 1}, {BZ, 3, 1}}),
    make_mode(5, 2, true, 11, {4, 4, 5},
              {{RW, 0, 10}, {GW, 0, 10}, {BW, 0, 10}, {RX, 0, 4}, {RW, 10, 1}, {BY, 4, 1}, {GY, 0, 4},
               {GX, 0, 4}, {GW, 10, 1}, {BZ, 0, 1}, {GZ, 0, 4}, {BX, 0, 5}, {BW, 10, 1}, {BY, 0, 4},
               {RY, 0, 4}, {BZ, 1, 1}, {BZ, 2, 1}, {RZ, 0, 4}, {BZ, 4, 1}, {BZ, 3, 1}}),
    make_mode(5, 2, true, 9, {5, 5, 5},
              {{RW, 0, 9}, {BY, 4, 1}, {GW, 0, 9}, {GY, 4, 1}, {BW, 0, 9}, {BZ, 4, 1}, {RX, 0, 5},
               {GZ, 4, 1}, {GY, 0, 4}, {GX, 0, 5}, {BZ, 0, 1}, {GZ, 0, 4}, {BX, 0, 5}, {BZ, 1, 1},
               {BY, 0, 4}, {RY, 0, 5}, {BZ, 2, 1}, {RZ, 0, 5}, {BZ, 3, 1}}),
    make_mode(5, 2, true, 8, {6, 5, 5},
              {{RW, 0, 8}, {GZ, 4, 1}, {BY, 4, 1}, {GW, 0, 8}, {BZ, 2, 1}, {GY, 4, 1}, {BW, 0, 8},
               {BZ, 3, 1}, {BZ, 4, 1}, {RX, 0, 6}, {GY, 0, 4}, {GX, 0, 5}, {BZ, 0, 1}, {GZ, 0, 4},
               {BX, 0, 5}, {BZ, 1, 1}, {BY, 0, 4}, {RY, 0, 6}, {RZ, 0, 6}}),
    make_mode(5, 2, true, 8, {5, 6, 5},
              {{RW, 0, 8}, {BZ, 0, 1}, {BY, 4, 1}, {GW, 0, 8}, {GY, 5, 1}, {GY, 4, 1}, {BW, 0, 8},
               {GZ, 5, 1}, {BZ, 4, 1}, {RX, 0, 5}, {GZ, 4, 1}, {GY, 0, 4}, {GX, 0, 6}, {GZ, 0, 4},
               {BX, 0, 5}, {BZ, 1, 1}, {BY, 0, 4}, {RY, 0, 5}, {BZ, 2, 1}, {RZ, 0, 5}, {BZ, 3, 1}}),
    make_mode(5, 2, true, 8, {5, 5, 6},
              {{RW, 0, 8}, {BZ, 1, 1}, {BY, 4, 1}, {GW, 0, 8}, {BY, 5, 1}, {GY, 4, 1}, {BW, 0, 8},
               {BZ, 5, 1}, {BZ, 4, 1}, {RX, 0, 5}, {GZ, 4, 1}, {GY, 0, 4}, {GX, 0, 5}, {BZ, 0, 1},
               {GZ, 0, 4}, {BX, 0, 6}, {BY, 0, 4}, {RY, 0, 5}, {BZ, 2, 1}, {RZ, 0, 5}, {BZ, 3, 1}}),
    make_mode(5, 2, false, 6, {6, 6, 6},
              {{RW, 0, 6}, {GZ, 4, 1}, {BZ, 0, 1}, {BZ, 1, 1}, {BY, 4, 1}, {GW, 0, 6}, {GY, 5, 1}, {BY, 5, 1},
               {BZ, 2, 1}, {GY, 4, 1}, {BW, 0, 6}, {GZ, 5, 1}, {BZ, 3, 1}, {BZ, 5, 1}, {BZ, 4, 1}, {RX, 0, 6},
               {GY, 0, 4}, {GX, 0, 6}, {GZ, 0, 4}, {BX, 0, 6}, {BY, 0, 4}, {RY, 0, 6}, {RZ, 0, 6}}),
    make_mode(5, 1, false, 10, {10, 10, 10},
              {{RW, 0, 10}, {GW, 0, 10}, {BW, 0, 10}, {RX, 0, 10}, {GX, 0, 10}, {BX, 0, 10}}),
    make_mode(5, 1, true, 11, {9, 9, 9},
              {{RW, 0, 10}, {GW, 0, 10}, {BW, 0, 10}, {RX, 0, 9}, {RW, 10, 1}, {GX, 0, 9}, {GW, 10, 1},
               {BX, 0, 9}, {BW, 10, 1}}),
    make_mode(5, 1, true, 12, {8, 8, 8},
              {{RW, 0, 10}, {GW, 0, 10}, {BW, 0, 10}, {RX, 0, 8}, {RW, 11, 1}, {RW, 10, 1}, {GX, 0, 8},
               {GW, 11, 1}, {GW, 10, 1}, {BX, 0, 8}, {BW, 11, 1}, {BW, 10, 1}}),
    make_mode(5, 1, true, 16, {4, 4, 4},
              {{RW, 0, 10}, {GW, 0, 10}, {BW, 0, 10}, {RX, 0, 4}, {RW, 15, 1}, {RW, 14, 1}, {RW, 13, 1},
               {RW, 12, 1}, {RW, 11, 1}, {RW, 10, 1}, {GX, 0, 4}, {GW, 15, 1}, {GW, 14, 1}, {GW, 13, 1},
               {GW, 12, 1}, {GW, 11, 1}, {GW, 10, 1}, {BX, 0, 4}, {BW, 15, 1}, {BW, 14, 1}, {BW, 13, 1},
               {BW, 12, 1}, {BW, 11, 1}, {BW, 10, 1}}),
};

constexpr unsigned header_bits(unsigned regions) { return regions == 2 ? 82 : 65; }
constexpr unsigned partition_bit = 77;

// Every endpoint bit of a mode comes from exactly one block bit, and the header ends
// where the partition number (two regions) or the indices (one region) begin.
constexpr bool layout_is_complete(const Mode& mode) {
    std::array<unsigned, field_count> filled{};
    unsigned bits = mode.mode_bits;
    for (unsigned i = 0; i < mode.run_count; ++i) {
        const Run& run = mode.runs[i];
        const unsigned run_mask = ((1u << run.length) - 1) << run.first_bit;
        if (filled[run.field] & run_mask) return false;
        filled[run.field] |= run_mask;
        bits += run.length;
    }
    for (unsigned field = 0; field < field_count; ++field) {
        const unsigned endpoint = field / 3;
        const unsigned precision = endpoint == 0 ? mode.endpoint_bits
                                   : endpoint < 2u * mode.regions ? mode.delta_bits[field % 3]
                                                                  : 0;
        if (filled[field] != (1u << precision) - 1) return false;
    }
    const unsigned end = mode.regions == 2 ? partition_bit : header_bits(1);
    return bits == end;
}

constexpr bool all_layouts_complete() {
    for (const Mode& mode : modes)
        if (!layout_is_complete(mode)) return false;
    return true;
}
static_assert(all_layouts_complete());

constexpr std::int8_t reserved = -1;

// Mode table index by the low five block bits: two-bit modes 00 and 01 match
// whatever follows them; 10011, 10111, 11011 and 11111 are reserved.
constexpr std::array<std::int8_t, 32> mode_by_low_bits = [] {
    std::array<std::int8_t, 32> table{};
    constexpr std::array<std::uint8_t, 12> five_bit_codes = {0x02, 0x06, 0x0A, 0x0E, 0x12, 0x16,
                                                             0x1A, 0x1E, 0x03, 0x07, 0x0B, 0x0F};
    for (unsigned bits = 0; bits < 32; ++bits) table[bits] = (bits & 3) < 2 ? static_cast<std::int8_t>(bits & 3) : reserved;
    for (unsigned i = 0; i < five_bit_codes.size(); ++i) table[five_bit_codes[i]] = static_cast<std::int8_t>(i + 2);
    return table;
}();

// Bit t set: texel t (row-major) belongs to region 1.
constexpr std::array<std::uint16_t, 32> partitions = {
    0xCCCC, 0x8888, 0xEEEE, 0xECC8, 0xC880, 0xFEEC, 0xFEC8, 0xEC80, 0xC800, 0xFFEC, 0xFE80,
    0xE800, 0xFFE8, 0xFF00, 0xFFF0, 0xF000, 0xF710, 0x008E, 0x7100, 0x08CE, 0x008C, 0x7310,
    0x3100, 0x8CCE, 0x088C, 0x3110, 0x6666, 0x366C, 0x17E8, 0x0FF0, 0x718E, 0x399C};

// The texel of region 1 whose index drops its top bit.
constexpr std::array<std::uint8_t, 32> region1_anchors = {15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
                                                          15, 15, 15, 15, 15, 15, 2,  8,  2,  2,  8,
                                                          8,  15, 2,  8,  2,  2,  8,  8,  2,  2};

constexpr std::array<int, 8> weights3 = {0, 9, 18, 27, 37, 46, 55, 64};
constexpr std::array<int, 16> weights4 = {0, 4, 9, 13, 17, 21, 26, 30, 34, 38, 43, 47, 51, 55, 60, 64};

struct Bits128 {
    std::uint64_t lo = 0;
    std::uint64_t hi = 0;
};

static_assert(std::endian::native == std::endian::little, "blocks are little-endian and read as they lie");

Bits128 load(const std::uint8_t* block) {
    Bits128 bits;
    std::memcpy(&bits.lo, block, 8);
    std::memcpy(&bits.hi, block + 8, 8);
    return bits;
}

template <unsigned first, unsigned length>
unsigned extract(const Bits128& bits) {
    constexpr std::uint64_t mask = (std::uint64_t{1} << length) - 1;
    if constexpr (first >= 64)
        return static_cast<unsigned>((bits.hi >> (first - 64)) & mask);
    else if constexpr (first + length <= 64)
        return static_cast<unsigned>((bits.lo >> first) & mask);
    else
        return static_cast<unsigned>(((bits.lo >> first) | (bits.hi << (64 - first))) & mask);
}

constexpr unsigned run_start(const Mode& mode, std::size_t run) {
    unsigned position = mode.mode_bits;
    for (std::size_t i = 0; i < run; ++i) position += mode.runs[i].length;
    return position;
}

using Fields = std::array<int, field_count>;

template <std::size_t m, std::size_t r>
void add_run(const Bits128& bits, Fields& fields) {
    constexpr Run run = modes[m].runs[r];
    fields[run.field] |= static_cast<int>(extract<run_start(modes[m], r), run.length>(bits) << run.first_bit);
}

template <std::size_t m, std::size_t... r>
Fields read_fields(const Bits128& bits, std::index_sequence<r...>) {
    Fields fields{};
    (add_run<m, r>(bits, fields), ...);
    return fields;
}

int sign_extend(int value, unsigned bits) {
    const int sign = 1 << (bits - 1);
    return (value ^ sign) - sign;
}

// The unquantisers pick their results without branches: endpoint signs and extremes
// are random in real data and would defeat branch prediction.
int unquantize_unsigned(int value, unsigned bits) {
    if (bits >= 15) return value;
    const int scaled = ((value << 16) + 0x8000) >> bits;
    const int top = value == (1 << bits) - 1 ? 0xFFFF : scaled;
    return value == 0 ? 0 : top;
}

int unquantize_signed(int value, unsigned bits) {
    if (bits >= 16) return value;
    const int sign = value >> 31;  // all ones when negative
    const int magnitude = (value ^ sign) - sign;
    const int scaled = ((magnitude << 15) + 0x4000) >> (bits - 1);
    const int top = magnitude >= (1 << (bits - 1)) - 1 ? 0x7FFF : scaled;
    const int result = magnitude == 0 ? 0 : top;
    return (result ^ sign) - sign;
}

// Texel values from interpolated 16-bit values: scaled into half-float bits, then
// widened to float. Selections are done with masks, not branches, so that the
// palette loops vectorise. A negative value whose magnitude scales to 0 gives +0, not -0.
inline std::int32_t all_ones_if(bool condition) { return -static_cast<std::int32_t>(condition); }

inline std::int32_t select(std::int32_t mask, std::int32_t if_set, std::int32_t if_clear) {
    return (if_set & mask) | (if_clear & ~mask);
}

inline std::int32_t finite_half_as_float_bits(std::int32_t magnitude) {
    const std::int32_t normal = (magnitude << 13) + (112 << 23);
    const std::int32_t subnormal = std::bit_cast<std::int32_t>(static_cast<float>(magnitude) * 0x1p-24f);
    return select(all_ones_if(magnitude >= 0x0400), normal, subnormal);
}

template <bool is_signed>
inline float finish(std::int32_t value) {
    if constexpr (is_signed) {
        const std::int32_t sign = value >> 31;  // all ones when negative
        const std::int32_t magnitude = (((value ^ sign) - sign) * 31) >> 5;
        const std::int32_t sign_bit = sign & all_ones_if(magnitude != 0) & std::numeric_limits<std::int32_t>::min();
        // Only -32768 reaches 0x7C00 (infinity); unsigned values stay below it.
        constexpr std::int32_t infinity = 0x7F800000;
        const std::int32_t bits = select(all_ones_if(magnitude >= 0x7C00), infinity, finite_half_as_float_bits(magnitude));
        return std::bit_cast<float>(bits | sign_bit);
    } else {
        return std::bit_cast<float>(finite_half_as_float_bits((value * 31) >> 6));
    }
}

using Endpoints = std::array<std::array<int, 4>, 3>;  // [r, g, b][w, x, y, z], unquantised

// Endpoint e of a channel: the base endpoint as stored (sign-extended when signed), the
// others as stored or, in transformed modes, as signed deltas added to the base.
template <std::size_t m, bool is_signed, unsigned e, unsigned channel>
int endpoint_value(const Fields& fields) {
    constexpr Mode mode = modes[m];
    constexpr unsigned precision = mode.endpoint_bits;
    const int base = is_signed ? sign_extend(fields[channel], precision) : fields[channel];
    if constexpr (e == 0) {
        return base;
    } else {
        int value = fields[e * 3 + channel];
        if constexpr (mode.transformed)
            value = (base + sign_extend(value, mode.delta_bits[channel])) & ((1 << precision) - 1);
        return is_signed ? sign_extend(value, precision) : value;
    }
}

// Unrolled over endpoints and channels (i = endpoint * 3 + channel): the modes come in
// any order, so loops here would cost mispredicted exits.
template <std::size_t m, bool is_signed, std::size_t... i>
Endpoints read_endpoints(const Bits128& bits, std::index_sequence<i...>) {
    const Fields fields = read_fields<m>(bits, std::make_index_sequence<modes[m].run_count>{});
    const auto unquantize = [](int value) {
        constexpr unsigned precision = modes[m].endpoint_bits;
        return is_signed ? unquantize_signed(value, precision) : unquantize_unsigned(value, precision);
    };
    Endpoints endpoints{};
    ((endpoints[i % 3][i / 3] = unquantize(endpoint_value<m, is_signed, i / 3, i % 3>(fields))), ...);
    return endpoints;
}

// The index of texel 0 and, with two regions, of region 1's anchor texel drop their
// top bit (always 0). A 0 put back at each of those places gives every texel the same
// index width, so texel t's index sits at bit t * width.
std::uint64_t insert_zero_bit(std::uint64_t bits, unsigned position) {
    const std::uint64_t low = (std::uint64_t{1} << position) - 1;
    return (bits & low) | ((bits & ~low) << 1);
}

// Colours by channel; two regions: region 0's eight colours, then region 1's. Loops
// over one channel's colours at a time vectorise.
using Palette = std::array<std::array<float, 16>, 3>;

template <bool is_signed, std::size_t count>
inline void interpolate(int a, int b, const std::array<int, count>& weights, float* colours) {
    // a * (64 - w) + b * w, with one multiplication
    const int base = a * 64 + 32;
    const int span = b - a;
    for (std::size_t i = 0; i < count; ++i) colours[i] = finish<is_signed>((base + span * weights[i]) >> 6);
}

template <bool two_regions, bool is_signed>
void interpolate_channel(const std::array<int, 4>& e, std::array<float, 16>& colours) {
    if constexpr (two_regions) {
        interpolate<is_signed>(e[0], e[1], weights3, colours.data());
        interpolate<is_signed>(e[2], e[3], weights3, colours.data() + 8);
    } else {
        interpolate<is_signed>(e[0], e[1], weights4, colours.data());
    }
}

template <bool two_regions, bool is_signed>
Palette build_palette(const Endpoints& endpoints) {
    Palette palette;
    interpolate_channel<two_regions, is_signed>(endpoints[0], palette[0]);
    interpolate_channel<two_regions, is_signed>(endpoints[1], palette[1]);
    interpolate_channel<two_regions, is_signed>(endpoints[2], palette[2]);
    return palette;
}

// Unrolled over the texels, so that each texel's place in the block and in the
// index bits is a constant. Palette colour = region * 8 + index.
template <unsigned index_bits, std::size_t... t>
void write_texels(const Palette& palette, std::uint64_t indices, std::uint32_t region_mask, float* texels,
                  std::size_t row_pitch, std::index_sequence<t...>) {
    constexpr std::uint64_t index_mask = (1u << index_bits) - 1;
    const auto colour = [&](unsigned texel) {
        return ((indices >> (texel * index_bits)) & index_mask) | (((region_mask >> texel) & 1u) << 3);
    };
    const auto write = [&](unsigned texel) {
        float* out = texels + (texel / 4) * row_pitch + (texel % 4) * 3;
        const auto c = colour(texel);
        out[0] = palette[0][c];
        out[1] = palette[1][c];
        out[2] = palette[2][c];
    };
    (write(t), ...);
}

template <std::size_t m, bool is_signed>
void decode_mode(const Bits128& bits, float* texels, std::size_t row_pitch) {
    constexpr bool two_regions = modes[m].regions == 2;
    constexpr unsigned index_bits = two_regions ? 3 : 4;
    const Endpoints endpoints = read_endpoints<m, is_signed>(bits, std::make_index_sequence<modes[m].regions * 2 * 3>{});
    const Palette palette = build_palette<two_regions, is_signed>(endpoints);
    std::uint64_t indices = insert_zero_bit(bits.hi >> (header_bits(modes[m].regions) - 64), index_bits - 1);
    std::uint32_t region_mask = 0;
    if constexpr (two_regions) {
        const unsigned partition = extract<partition_bit, 5>(bits);
        indices = insert_zero_bit(indices, region1_anchors[partition] * index_bits + index_bits - 1);
        region_mask = partitions[partition];
    }
    write_texels<index_bits>(palette, indices, region_mask, texels, row_pitch, std::make_index_sequence<16>{});
}

void decode_reserved(const Bits128&, float* texels, std::size_t row_pitch) {
    for (std::size_t row = 0; row < block_side; ++row)
        std::memset(texels + row * row_pitch, 0, 3 * block_side * sizeof(float));
}

using ModeDecoder = void (*)(const Bits128&, float*, std::size_t);

// Decoders by the low five block bits, for one variant.
template <bool is_signed, std::size_t... m>
constexpr std::array<ModeDecoder, 32> make_decoders(std::index_sequence<m...>) {
    constexpr std::array<ModeDecoder, sizeof...(m)> by_mode = {&decode_mode<m, is_signed>...};
    std::array<ModeDecoder, 32> table{};
    for (unsigned low = 0; low < 32; ++low)
        table[low] = mode_by_low_bits[low] == reserved ? &decode_reserved : by_mode[static_cast<std::size_t>(mode_by_low_bits[low])];
    return table;
}

constexpr auto unsigned_decoders = make_decoders<false>(std::make_index_sequence<modes.size()>{});
constexpr auto signed_decoders = make_decoders<true>(std::make_index_sequence<modes.size()>{});

}  // namespace

void decode_block(const std::uint8_t* block, Variant variant, float* texels, std::size_t row_pitch) {
    const Bits128 bits = load(block);
    const auto& decoders = variant == Variant::Signed ? signed_decoders : unsigned_decoders;
    decoders[bits.lo & 31](bits, texels, row_pitch);
}

}  // namespace bc6h
