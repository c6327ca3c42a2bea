#include "shell/wallet.hpp"

#include "engine/core/log.hpp"
#include "shell/user_files.hpp"

namespace wallet {

Wallet load_wallet() {
    return user_files::load<Wallet>(WALLET_FILE).value_or(Wallet{});
}

void save_wallet(const Wallet& wallet) {
    auto saved = user_files::save(WALLET_FILE, quill::json::write(wallet));
    if (!saved)
        quill::log::warn("could not save the wallet to {}: {}", user_files::path_of(WALLET_FILE).string(),
                         saved.error());
}

}  // namespace wallet
