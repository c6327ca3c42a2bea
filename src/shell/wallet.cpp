/*
 * Passes the wallet through the per-user file store; save_record's result is dropped because it
 * has already logged a failure.
 */
#include "shell/wallet.hpp"

#include "engine/app/app.hpp"
#include "shell/engine.hpp"
#include "shell/user_files.hpp"

namespace wallet {

Wallet load_wallet() {
    return user_files::load<Wallet>(WALLET_FILE).value_or(Wallet{});
}

void save_wallet(const Wallet& wallet) { user_files::save_record(WALLET_FILE, wallet, "the wallet"); }

void insert_wallet(app::App& app) { app.insert_resource(load_wallet()); }

}  // namespace wallet
