/*
 * Checks PNG decoding against files made by libpng's own writer. The first tests call decode_png
 * directly, for pixel layouts, settings, damaged bytes, size limits, headers that promise more
 * than the data holds, and memory budgets. Others go through the asset server, where a refusal
 * must show as a failed load state and a logged warning. Here encode makes valid files, and
 * declaring rewrites a header so that a tiny file claims a huge picture.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <functional>

#include <fmt/format.h>

#include "asset_app.hpp"
#include "support/log_capture.hpp"
#include "support/temp_folder.hpp"

namespace assets_test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Encodes with libpng's own writer, so the decoder is checked against an independent encoder.
std::string encode(std::uint32_t width, std::uint32_t height, std::uint32_t format, const std::vector<std::uint8_t>& texels) {
    // libpng wants the struct zeroed and its version set before any call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    png_alloc_size_t size = 0;
    // With no output buffer this call just measures how many bytes are needed. The row stride of 0
    // means tightly packed rows, so texels must hold width x height whole pixels.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, texels.data(), 0, nullptr));
    std::string out(size, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, texels.data(), 0, nullptr));
    // The second call sets size to the bytes really written, so the string is cut to that.
    out.resize(size);
    return out;
}

// The span does not own its bytes. A temporary string is fine as an argument because it lives
// until the whole decode_png call has ended.
std::span<const std::uint8_t> bytes_of(const std::string& s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

struct PngCase {
    const char* name;
    std::uint32_t format;
    std::vector<std::uint8_t> texels;  // 2 x 1 in the source format
    // Sources without alpha get 255, and grey is copied to the three colours: grey 7 becomes 7, 7,
    // 7, 255.
    std::vector<std::uint8_t> rgba;  // what decoding gives
};

class PngFormatTest : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngFormatTest, EveryLayoutDecodesToRgba8) {
    const auto& c = GetParam();
    auto image = assets::decode_png(bytes_of(encode(2, 1, c.format, c.texels)), {}, assets::DEFAULT_MAX_IMAGE_SIDE);
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->width, 2u);
    EXPECT_EQ(image->height, 1u);
    EXPECT_EQ(image->format, assets::TextureFormat::Rgba8UnormSrgb);
    EXPECT_THAT(image->data, ElementsAreArray(c.rgba));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PngFormatTest,
    ::testing::Values(PngCase{"Rgba", PNG_FORMAT_RGBA, {1, 2, 3, 4, 250, 251, 252, 253}, {1, 2, 3, 4, 250, 251, 252, 253}},
                      PngCase{"Rgb", PNG_FORMAT_RGB, {10, 20, 30, 40, 50, 60}, {10, 20, 30, 255, 40, 50, 60, 255}},
                      PngCase{"Grey", PNG_FORMAT_GRAY, {7, 200}, {7, 7, 7, 255, 200, 200, 200, 255}},
                      PngCase{"GreyAlpha", PNG_FORMAT_GA, {9, 128, 90, 0}, {9, 9, 9, 128, 90, 90, 90, 0}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Png, SettingsChooseTheSamplerAndTheColourSpace) {
    assets::ImageLoaderSettings nearest;
    // The sampler is optional, so even a default descriptor differs from leaving it unset.
    nearest.sampler = assets::SamplerDescriptor{};
    nearest.is_srgb = false;
    auto image = assets::decode_png(bytes_of(encode(1, 1, PNG_FORMAT_RGBA, {1, 2, 3, 4})), nearest, assets::DEFAULT_MAX_IMAGE_SIDE);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->sampler, assets::SamplerDescriptor{});
    EXPECT_EQ(image->format, assets::TextureFormat::Rgba8Unorm);
    EXPECT_TRUE(image->keep_cpu_data);
}

TEST(Png, BrokenBytesGiveAnErrorNotACrash) {
    const std::string good = encode(4, 4, PNG_FORMAT_RGBA, std::vector<std::uint8_t>(64, 90));
    constexpr auto side = assets::DEFAULT_MAX_IMAGE_SIDE;
    EXPECT_FALSE(assets::decode_png(bytes_of(good.substr(0, good.size() / 2)), {}, side));
    EXPECT_FALSE(assets::decode_png(bytes_of("GIF89a"), {}, side));
    std::string corrupt = good;
    // The signature and the header chunk take bytes 0 to 32, and byte 40 is the last letter of the
    // next chunk's type. The header therefore stays valid and the damage has to be noticed after
    // it.
    corrupt[40] = static_cast<char>(corrupt[40] ^ 0x5a);
    EXPECT_FALSE(assets::decode_png(bytes_of(corrupt), {}, side));
}

// A real PNG whose header is rewritten to declare another size: the pixel data stays tiny.
std::string declaring(std::uint32_t width, std::uint32_t height) {
    std::string png = encode(1, 1, PNG_FORMAT_RGBA, {1, 2, 3, 4});
    for (int i = 0; i < 4; ++i) {
        // Width sits at offset 16 and height at 20, after the 8-byte signature and the chunk's
        // length and type. PNG stores both with the high byte first.
        png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    // The chunk's checksum covers its 4 type bytes and 13 data bytes, from offset 12, and is
    // stored at 29. Left as it was, the file would count as corrupt and the declared size would
    // not be what gets it refused.
    const auto crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17));
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    return png;
}

TEST(Png, TheLargestSideIsASetting) {
    struct Case {
        std::uint32_t width, height, max_side;
        bool loads;
    };
    // The limit is inclusive and holds for each side by itself: 64 x 64 loads at 64, while 65 x 1
    // and 1 x 65 fail despite having few pixels.
    const Case cases[] = {{64, 64, 64, true}, {65, 1, 64, false}, {1, 65, 64, false}, {100, 10, 16384, true}};
    for (const auto& c : cases) {
        auto image = assets::decode_png(bytes_of(encode(c.width, c.height, PNG_FORMAT_GRAY, std::vector<std::uint8_t>(c.width * c.height, 7))),
                                        {}, c.max_side);
        EXPECT_EQ(bool(image), c.loads) << c.width << " x " << c.height;
        if (!c.loads) {
            EXPECT_THAT(image.error(), HasSubstr(fmt::format("more than {} on a side", c.max_side)));
        }
    }
}

TEST(Png, AVeryCompressibleImageStillLoads) {
    // 4 MiB of one value shrinks to a tiny file, since deflate can reach about 1000 to 1. The
    // check for headers that declare too much must leave room for that.
    auto image = assets::decode_png(bytes_of(encode(1024, 1024, PNG_FORMAT_RGBA, std::vector<std::uint8_t>(1024 * 1024 * 4, 200))), {},
                                    assets::DEFAULT_MAX_IMAGE_SIDE);
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->data.size(), 1024u * 1024u * 4u);
}

TEST(Png, AHeaderDeclaringMoreThanTheDataCanHoldIsRefused) {
    // As RGBA8 this would take 16384 x 16384 x 4 bytes, 1 GiB, against data for a single pixel.
    auto image = assets::decode_png(bytes_of(declaring(16384, 16384)), {}, assets::DEFAULT_MAX_IMAGE_SIDE);
    ASSERT_FALSE(image);
    EXPECT_THAT(image.error(), HasSubstr("declares 16384 x 16384 pixels but holds only"));
    // A modest size is refused as well when the data cannot fill it, so the check goes by
    // proportion and not just by huge totals.
    EXPECT_FALSE(assets::decode_png(bytes_of(declaring(2000, 1)), {}, assets::DEFAULT_MAX_IMAGE_SIDE));
}

// The growth of the peak resident memory while `work` runs, in a child process whose peak starts
// at its own size.
long peak_growth_kb(const std::function<void()>& work) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    // The peak of a process never falls, so earlier tests could hide the growth if this ran in the
    // test process itself.
    const pid_t child = ::fork();
    if (child == 0) {
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        work();
        ::getrusage(RUSAGE_SELF, &after);
        const long growth = after.ru_maxrss - before.ru_maxrss;
        // The child leaves through _exit, so it neither flushes output buffered by the parent nor
        // runs the test program's exit handlers.
        const bool sent = ::write(fds[1], &growth, sizeof growth) == sizeof growth;
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    // The parent has closed its own write end, so if the child dies before writing, the read meets
    // the end of the pipe instead of blocking, and the result is -1.
    long growth = -1;
    if (::read(fds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
    ::close(fds[0]);
    // Collects the child so that it does not stay behind as a zombie; the result has already come
    // through the pipe.
    int status = 0;
    ::waitpid(child, &status, 0);
    return growth;
}

TEST(Png, RefusingHugeHeadersKeepsThePeakMemoryLow) {
    const std::string huge = declaring(16384, 16384);
    const long growth = peak_growth_kb([&] {
        // Four rounds let memory kept by one refusal add up with the next.
        for (int i = 0; i < 4; ++i) (void)assets::decode_png(bytes_of(huge), {}, assets::DEFAULT_MAX_IMAGE_SIDE);
    });
    // A negative value means the measurement failed, and it would otherwise pass the upper limit
    // below.
    ASSERT_GE(growth, 0);
    EXPECT_LT(growth, 64 * 1024) << "kB more at the peak";
}

TEST(Png, TheServerRefusesImagesBeyondItsLimitWithOneWarning) {
    support::TempFolder folder;
    folder.write("ui/wide.png", encode(8, 1, PNG_FORMAT_RGBA, std::vector<std::uint8_t>(32, 1)));
    folder.write("ui/huge.png", declaring(16384, 16384));
    AssetApp app(folder.path());
    EXPECT_EQ(app.server().max_image_side(), assets::DEFAULT_MAX_IMAGE_SIDE);
    // Set before the loads start, so both files are judged by 4 and not by the default.
    app.world().resource_mut<assets::AssetServer>().set_max_image_side(4);
    EXPECT_EQ(app.server().max_image_side(), 4u);
    support::LogCapture log;
    const auto wide = app.server().load<assets::Image>("ui/wide.png");
    const auto huge = app.server().load<assets::Image>("ui/huge.png");
    app.settle();
    EXPECT_EQ(app.server().load_state(wide), assets::LoadState::Failed);
    EXPECT_EQ(app.server().load_state(huge), assets::LoadState::Failed);
    // Either load may finish first, so the order is left open. The huge file is reported for its
    // side and not for its missing data, so the side limit is the check that speaks first.
    EXPECT_THAT(log.lines(), ::testing::UnorderedElementsAre("warning could not load ui/wide.png: it declares 8 x 1 pixels, more than 4 on a side",
                                                             "warning could not load ui/huge.png: it declares 16384 x 16384 pixels, more than 4 on a side"));
}

struct BudgetCase {
    const char* name;
    std::uint64_t held;  // bytes other images hold already
    std::uint32_t side;
    bool decoded;
};

class PngBudget : public ::testing::TestWithParam<BudgetCase> {};

// A budget of 4 MiB: an image takes the share of its RGBA texels while it lives, and one that
// would pass what is left is refused before its texels are allocated.
TEST_P(PngBudget, TakesItsShareOrIsRefused) {
    const assets::ImageBudget budget(std::uint64_t{4} << 20);
    // Stays in scope to the end of the test, since the last expectation still counts these bytes
    // as used.
    const auto held = budget.take(GetParam().held);
    ASSERT_TRUE(held);
    const std::uint32_t side = GetParam().side;
    const auto png = encode(side, side, PNG_FORMAT_RGBA, std::vector<std::uint8_t>(std::size_t{side} * side * 4, 9));
    {
        // The inner scope ends the image's life, so the expectation after it can check that its
        // share has gone back.
        const auto image = assets::decode_png(bytes_of(png), {}, assets::DEFAULT_MAX_IMAGE_SIDE, budget);
        ASSERT_EQ(image.ok(), GetParam().decoded);
        if (image) {
            EXPECT_EQ(budget.used(), GetParam().held + std::uint64_t{side} * side * 4);
        } else {
            EXPECT_THAT(image.error(), HasSubstr("of texels would pass the 4 MiB that decoded images may take"));
            EXPECT_EQ(budget.used(), GetParam().held);
        }
    }
    EXPECT_EQ(budget.used(), GetParam().held);
}

INSTANTIATE_TEST_SUITE_P(Cases, PngBudget,
                         ::testing::Values(BudgetCase{"Fits", 0, 512, true}, BudgetCase{"FillsItExactly", 0, 1024, true},
                                           BudgetCase{"PassesWhatIsLeft", std::uint64_t{7} << 19, 512, false},
                                           BudgetCase{"PassesItAlone", 0, 1025, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Over the server's budget: one warning naming the file; once an image goes, its share is free.
TEST(Png, TheServerRefusesImagesPastItsBudgetUntilOthersGo) {
    support::TempFolder folder;
    const auto picture = encode(512, 512, PNG_FORMAT_RGBA, std::vector<std::uint8_t>(512 * 512 * 4, 3));
    for (const char* name : {"ui/a.png", "ui/b.png", "ui/c.png"}) folder.write(name, picture);
    AssetApp app(folder.path());
    // 1.5 MiB has room for one of these 1 MiB pictures but not for two; the warning prints it
    // rounded, as 2 MiB.
    app.world().resource_mut<assets::AssetServer>().set_image_budget(std::uint64_t{3} << 19);
    support::LogCapture log;
    auto a = app.server().load<assets::Image>("ui/a.png");
    // Lets the first image take its share before the second load begins; otherwise either of them
    // could be the one refused.
    app.settle();
    const auto b = app.server().load<assets::Image>("ui/b.png");
    app.settle();
    EXPECT_EQ(app.server().load_state(a), assets::LoadState::Loaded);
    EXPECT_EQ(app.server().load_state(b), assets::LoadState::Failed);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"warning could not load ui/b.png: its 1 MiB of texels would pass the 2 MiB "
                                                    "that decoded images may take"});
    // Drops the handle to the first image, and the settle after it gives the server the frames to
    // let the image go before the third load asks for room.
    a = {};
    app.settle();
    const auto c = app.server().load<assets::Image>("ui/c.png");
    app.settle();
    EXPECT_EQ(app.server().load_state(c), assets::LoadState::Loaded);
}

TEST(Png, TheServerLoadsWithTheGivenSettingsAndReportsSettingsOfAnotherLoader) {
    support::TempFolder folder;
    folder.write("ui/atlas.png", encode(1, 1, PNG_FORMAT_RGBA, {5, 6, 7, 8}));
    folder.write("ui/other.png", encode(1, 1, PNG_FORMAT_RGBA, {5, 6, 7, 8}));
    AssetApp app(folder.path());
    support::LogCapture log;
    assets::ImageLoaderSettings nearest;
    nearest.sampler = assets::SamplerDescriptor{};
    const auto atlas = app.server().load_with_settings<assets::Image>("ui/atlas.png", nearest);
    // A type the PNG loader does not know. The load must still succeed with default settings,
    // which leave the sampler unset, and log a warning that names the file.
    struct OtherSettings {
        int x = 0;
    };
    const auto other = app.server().load_with_settings<assets::Image>("ui/other.png", OtherSettings{});
    app.settle();
    const auto* a = app.store<assets::Image>().get(atlas);
    const auto* o = app.store<assets::Image>().get(other);
    ASSERT_TRUE(a && o);
    EXPECT_EQ(a->sampler, assets::SamplerDescriptor{});
    EXPECT_EQ(o->sampler, std::nullopt);
    EXPECT_THAT(a->data, ElementsAreArray({5, 6, 7, 8}));
    EXPECT_THAT(log.text(), HasSubstr("the settings given for ui/other.png belong to another loader"));
}

}  // namespace
}  // namespace assets_test
