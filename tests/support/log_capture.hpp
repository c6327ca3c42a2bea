#pragma once
// The default logger routed into memory for one test, each line as "{level} {message}"
// ("warning could not save settings to ...").
//
// Other threads (the asset server's workers) log while a capture starts and ends, and spdlog
// hands them the default logger as a bare pointer: replacing the default logger under them
// freed it mid-line. So the default logger is set once, to a logger that forwards to a list of
// sinks, and a capture swaps that list, which the forwarding sink does under its lock.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/spdlog.h>

namespace support {

class LogCapture {
public:
    // Lines below `lowest` are dropped, as the program's own log drops them.
    explicit LogCapture(spdlog::level::level_enum lowest = spdlog::level::info)
        : sink_(std::make_shared<Sink>()),
          route_(route()),
          previous_sinks_(route_.sinks->sinks()),
          previous_level_(route_.logger->level()) {
        route_.sinks->set_sinks({sink_});
        route_.logger->set_level(lowest);
    }
    ~LogCapture() {
        route_.logger->set_level(previous_level_);
        route_.sinks->set_sinks(previous_sinks_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const { return sink_->lines(); }
    // Every line followed by a line feed.
    std::string text() const {
        std::string out;
        for (const auto& line : lines()) out += line + "\n";
        return out;
    }

private:
    class Sink : public spdlog::sinks::base_sink<std::mutex> {
    public:
        std::vector<std::string> lines() {
            std::lock_guard guard(mutex_);
            return lines_;
        }

    protected:
        void sink_it_(const spdlog::details::log_msg& message) override {
            const auto level = spdlog::level::to_string_view(message.level);
            lines_.push_back(std::string(level.data(), level.size()) + " " +
                             std::string(message.payload.data(), message.payload.size()));
        }
        void flush_() override {}

    private:
        std::vector<std::string> lines_;
    };

    // The process's default logger from the first capture on; it starts with the sinks and the
    // level of the logger it replaced, and lives as long as the process.
    struct Route {
        std::shared_ptr<spdlog::sinks::dist_sink_mt> sinks;
        std::shared_ptr<spdlog::logger> logger;
    };
    static Route& route() {
        static Route made = [] {
            const std::shared_ptr<spdlog::logger> first = spdlog::default_logger();
            auto sinks = std::make_shared<spdlog::sinks::dist_sink_mt>(first->sinks());
            auto logger = std::make_shared<spdlog::logger>("capture", sinks);
            logger->set_level(first->level());
            spdlog::set_default_logger(logger);
            return Route{sinks, logger};
        }();
        return made;
    }

    std::shared_ptr<Sink> sink_;
    Route& route_;
    std::vector<spdlog::sink_ptr> previous_sinks_;
    spdlog::level::level_enum previous_level_;
};

}  // namespace support
