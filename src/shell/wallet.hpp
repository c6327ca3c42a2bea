#pragma once
// The player's two currencies, mirrored in wallet.json; every change is saved at once.
#include <cstdint>
#include <string_view>

#include "engine/json/json.hpp"
#include "shell/engine.hpp"
#include "shell/module.hpp"

namespace wallet {

// Field order is the key order of wallet.json.
struct Wallet {
    std::uint64_t coins = 0;
    std::uint64_t gems = 0;

    bool operator==(const Wallet&) const = default;
};

inline constexpr std::string_view WALLET_FILE = "wallet.json";

// wallet.json; 0 coins and 0 gems when it is missing or invalid. Never fails.
Wallet load_wallet();

// Writes wallet.json whole; a failure logs "could not save the wallet to {}: {}" and play goes on.
void save_wallet(const Wallet& wallet);

// The run's Wallet, from wallet.json.
void insert_wallet(app::App& app);
inline constexpr modules::Module module{.name = "wallet", .add_resources = insert_wallet};

}  // namespace wallet

template <>
struct json::Codec<wallet::Wallet> : json::RecordCodec<wallet::Wallet> {
    static constexpr std::string_view name = "Wallet";
    static constexpr bool object_only = true;
    static constexpr auto fields =
        std::make_tuple(field("coins", &wallet::Wallet::coins), field("gems", &wallet::Wallet::gems));
};
