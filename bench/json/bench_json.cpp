// Strict parse throughput on a generated ~5 MB document (nested records, integers, floats,
// strings with escapes and non-ASCII text). Goal: within 1.5x of nlohmann::json::parse, the
// reference measured on the same bytes in the same run.
#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "engine/json/json.hpp"

namespace {

std::uint32_t next(std::uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

float unit(std::uint32_t& state) { return static_cast<float>(next(state) % 100000) / 1000.0f; }

void append_entry(std::string& out, int index, std::uint32_t& seed) {
    const std::string id = std::to_string(index);
    out += "  {\n    \"id\": " + id + ",\n";
    out += "    \"name\": \"bot \\\"" + id + "\\\"\\tstr\xC3\xA9ngth \\u00e9\\ud83d\\ude00 " + std::to_string(next(seed)) + "\",\n";
    out += "    \"plain\": \"a plain ascii label without escapes number " + id + "\",\n";
    out += "    \"position\": [" + quill::json::format_number(unit(seed)) + ", " +
           quill::json::format_number(-unit(seed)) + ", " + quill::json::format_number(unit(seed) * 1e-3f) + "],\n";
    out += "    \"stats\": {\"health\": " + std::to_string(next(seed) % 1000) +
           ", \"speed\": " + quill::json::format_number(unit(seed)) + ", \"alive\": true, \"slot\": null, \"big\": " +
           std::to_string(static_cast<std::uint64_t>(next(seed)) << 30) + "},\n";
    out += "    \"tags\": [\"zombie\", \"arena\", \"wave" + std::to_string(index % 10) + "\"],\n";
    out += "    \"children\": [{\"kind\": 1, \"weights\": [0.25, 0.5, 0.125, 1e-5]}, {\"kind\": 2, \"weights\": []}]\n";
    out += "  }";
}

const std::string& document() {
    static const std::string text = [] {
        std::string out = "[\n";
        std::uint32_t seed = 2463534242u;
        for (int index = 0; out.size() < 5'000'000; ++index) {
            if (index > 0) out += ",\n";
            append_entry(out, index, seed);
        }
        return out + "\n]";
    }();
    return text;
}

void quill_strict_parse(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        auto dom = quill::json::parse(text);
        if (!dom) state.SkipWithError(dom.error().c_str());
        benchmark::DoNotOptimize(dom);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void nlohmann_parse_reference(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        auto dom = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(dom);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace

BENCHMARK(quill_strict_parse)->Unit(benchmark::kMillisecond);
BENCHMARK(nlohmann_parse_reference)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
