/*
 * Covers the wallet as stored in wallet.json: which texts are accepted, the exact text written,
 * and what is logged when a save fails. Reading is all or nothing, so one bad value gives an empty
 * wallet, not a partly filled one. Each test sets up a UserFolder before it touches the wallet.
 */
#include "shell/wallet.hpp"

#include <gtest/gtest.h>

#include "support/case_name.hpp"
#include "support/log_capture.hpp"
#include "support/user_folder.hpp"

namespace {

using support::UserFolder;
using wallet::Wallet;

struct ReadCase {
    const char* name;
    std::string_view file;
    Wallet expected;
};

class WalletRead : public testing::TestWithParam<ReadCase> {};

TEST_P(WalletRead, GivesTheFileOrZero) {
    UserFolder user;
    user.write("wallet.json", GetParam().file);
    EXPECT_EQ(wallet::load_wallet(), GetParam().expected);
}

// A missing key counts as 0 and unknown keys are skipped, but a bad value drops the good ones too:
// coins 500 with gems -5 gives 0 and 0. The limit is that of 64 unsigned bits, so
// 18446744073709551615 is kept and one more is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, WalletRead,
    testing::Values(ReadCase{"both", R"({"gems": 7, "coins": 1200})", Wallet{1200, 7}},
                    ReadCase{"coins_only", R"({"coins": 500})", Wallet{500, 0}},
                    ReadCase{"other_keys_ignored", R"({"coins": 1, "xp": 3})", Wallet{1, 0}},
                    ReadCase{"u64_max", R"({"coins": 18446744073709551615})", Wallet{18446744073709551615u, 0}},
                    ReadCase{"too_big", R"({"coins": 18446744073709551616})", Wallet{}},
                    ReadCase{"negative_gems", R"({"coins": 500, "gems": -5})", Wallet{}},
                    ReadCase{"fraction_gems", R"({"coins": 500, "gems": 2.5})", Wallet{}},
                    ReadCase{"text_gems", R"({"coins": 500, "gems": "5"})", Wallet{}},
                    ReadCase{"key_twice", R"({"coins": 500, "coins": 6})", Wallet{}},
                    ReadCase{"array_form", R"([500, 6])", Wallet{}},
                    ReadCase{"trailing_text", R"({"coins": 500} x)", Wallet{}}),
    support::CaseName{});

TEST(Wallet, MissingFileIsZeroAndNothingIsWritten) {
    UserFolder user;
    EXPECT_EQ(wallet::load_wallet(), Wallet{});
    EXPECT_FALSE(std::filesystem::exists(user.dir()));
}

TEST(Wallet, WrittenFormIsExactAndReadsBack) {
    UserFolder user;
    wallet::save_wallet(Wallet{18446744073709551615u, 42});
    // The largest value would lose digits if it passed through a double, so the text and the value
    // read back are both compared exactly.
    EXPECT_EQ(user.read("wallet.json"), "{\n  \"coins\": 18446744073709551615,\n  \"gems\": 42\n}");
    EXPECT_EQ(wallet::load_wallet(), (Wallet{18446744073709551615u, 42}));
}

TEST(Wallet, FailedSaveWarnsWithThePath) {
    UserFolder user;
    const auto blocked = user.block_saves();
    support::LogCapture warnings(spdlog::level::warn);
    wallet::save_wallet(Wallet{1, 2});
    const auto lines = warnings.lines();
    // Stops here if nothing was logged, because the next check indexes the first line.
    ASSERT_EQ(lines.size(), 1u);
    // Only the start is compared; the reason after the colon is left open and printed on failure.
    EXPECT_TRUE(lines[0].starts_with("warning could not save the wallet to " + (blocked / "wallet.json").string() + ": "))
        << lines[0];
}

}  // namespace
