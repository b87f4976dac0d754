/*
 * Maps a provider and model name to its successor once a fixed retirement day has passed, by a
 * linear scan of a constant table. Both public functions go through retiredEntry, so for the same
 * arguments and time they always agree.
 */
#include "core/state/retired_models.hpp"

#include <array>

namespace quillmark::state {
namespace {

using namespace std::chrono;

struct RetiredModel {
  const char* provider;
  const char* name;
  const char* successor;
  // The first UTC day on which the name counts as retired; earlier times leave it current.
  year_month_day from;
};

constexpr std::array kRetiredModels = {
    RetiredModel{"openrouter", "google/gemini-2.5-flash", "google/gemini-3.5-flash-lite", 2026y / 12 / 4},
    RetiredModel{"google", "gemini-2.5-flash", "gemini-3.5-flash-lite", 2026y / 12 / 1},
    RetiredModel{"google", "gemini-2.0-flash-lite-001", "gemini-2.5-flash-lite", 2026y / 6 / 1},
    RetiredModel{"openai", "gpt-5-mini", "gpt-6.1-terra", 2026y / 12 / 11},
    RetiredModel{"openai", "gpt-4.1-mini", "gpt-5.4", 2027y / 1 / 14},
    RetiredModel{"anthropic", "claude-sonnet-4.5", "claude-sonnet-5.5", 2026y / 11 / 30},
    RetiredModel{"anthropic", "claude-opus-4.5", "claude-opus-5.5", 2027y / 1 / 22},
};

const RetiredModel* retiredEntry(const std::string& provider, const std::string& name,
                                 system_clock::time_point now) {
  for (const RetiredModel& entry : kRetiredModels) {
    // Provider and name must both match exactly, case included; any other pair is never retired.
    if (provider != entry.provider || name != entry.name) continue;
    // system_clock counts UTC, so the day's start is 00:00 UTC.
    if (now >= sys_days(entry.from)) return &entry;
  }
  return nullptr;
}

}  // namespace

std::string currentModelName(const std::string& provider, const std::string& name,
                             system_clock::time_point now) {
  const RetiredModel* entry = retiredEntry(provider, name, now);
  // Only one step is taken: the successor itself is not checked against the table, and unknown or
  // not yet retired names come back unchanged.
  return entry ? entry->successor : name;
}

bool isRetiredModel(const std::string& provider, const std::string& name,
                    system_clock::time_point now) {
  return retiredEntry(provider, name, now) != nullptr;
}

}  // namespace quillmark::state
