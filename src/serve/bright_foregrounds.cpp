#include "serve/bright_foregrounds.hpp"

#include <charconv>
#include <vector>

#include "emu/colour.hpp"

namespace talovex {
namespace {

constexpr char kEsc = 0x1B;
constexpr char kSgrFinal = 'm';
// What ANSI.SYS never knew and today's terminals do.
constexpr int kSgrNormalIntensity = 22;
constexpr int kSgrDefaultForeground = 39;
constexpr int kSgrExtendedForeground = 38;  // 38;5;N or 38;2;R;G;B
constexpr int kSgrExtendedBackground = 48;
constexpr int kSgrBrightForeground = 90;  // 90..97
constexpr int kDefaultForeground = -1;
constexpr int kExtendedForeground = -2;
// A colour change longer than this is not the console's: it passes as it is.
constexpr std::size_t kSequenceLimit = 64;

bool IsFinalByte(char ch) { return ch >= 0x40 && ch <= 0x7E; }
bool CanBeInSequence(char ch) { return ch >= 0x20 && ch <= 0x7E; }
bool IsParameterByte(char ch) { return (ch >= '0' && ch <= '9') || ch == ';'; }

int Number(std::string_view text) {
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

std::vector<std::string_view> Split(std::string_view parameters) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t semicolon = parameters.find(';', start);
    parts.push_back(parameters.substr(start, semicolon - start));
    if (semicolon == std::string_view::npos) return parts;
    start = semicolon + 1;
  }
}

}  // namespace

void BrightForegrounds::Copy(std::string_view bytes, std::string& out) {
  for (const char ch : bytes) {
    switch (within_) {
      case Within::Text:
        // An ESC waits for what it begins.
        if (ch == kEsc) {
          within_ = Within::Escape;
        } else {
          out.push_back(ch);
        }
        continue;
      case Within::Escape:
        if (ch == '[') {
          within_ = Within::Sequence;
          sequence_.clear();
          continue;
        }
        out.push_back(kEsc);
        if (ch != kEsc) {
          out.push_back(ch);
          within_ = Within::Text;
        }
        continue;
      case Within::Sequence:
        if (ch == kSgrFinal) {
          Rewrite(sequence_, out);
          within_ = Within::Text;
          continue;
        }
        if (IsParameterByte(ch) && sequence_.size() < kSequenceLimit) {
          sequence_.push_back(ch);
          continue;
        }
        // Not a colour change the console knew: what was held goes as it came.
        out += kSequenceStart;
        out += sequence_;
        within_ = Within::Foreign;
        [[fallthrough]];
      case Within::Foreign:
        if (ch == '"') {
          within_ = Within::QuotedString;
        } else if (IsFinalByte(ch)) {
          within_ = Within::Text;
        } else if (ch == kEsc) {
          within_ = Within::Escape;
          continue;
        } else if (!CanBeInSequence(ch)) {
          // A byte that cannot belong to a sequence ends it before itself.
          within_ = Within::Text;
        }
        out.push_back(ch);
        continue;
      case Within::QuotedString:
        if (ch == '"') within_ = Within::Foreign;
        out.push_back(ch);
        continue;
    }
  }
}

void BrightForegrounds::Rewrite(std::string_view parameters, std::string& out) {
  std::vector<std::string_view> parts = Split(parameters);
  bool touched = false;  // the sequence sets the intensity or the foreground
  bool reset = false;
  std::size_t foreground_at = parts.size();  // the last foreground since the last reset
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const int p = Number(parts[i]);
    if (p == kSgrReset) {
      bold_ = false;
      foreground_ = kDefaultForeground;
      foreground_at = parts.size();
      touched = reset = true;
    } else if (p == kSgrBold || p == kSgrNormalIntensity) {
      bold_ = p == kSgrBold;
      touched = true;
    } else if ((p >= kSgrForeground && p < kSgrForeground + 8) || p == kSgrDefaultForeground) {
      foreground_ = p == kSgrDefaultForeground ? kDefaultForeground : p - kSgrForeground;
      foreground_at = i;
      touched = true;
    } else if (p == kSgrExtendedForeground || p == kSgrExtendedBackground) {
      if (p == kSgrExtendedForeground) {
        foreground_ = kExtendedForeground;
        foreground_at = parts.size();
      }
      // 5;N or 2;R;G;B follow.
      if (i + 1 < parts.size()) i += Number(parts[i + 1]) == 2 ? 4 : 2;
    }
  }
  std::string named;
  const bool bright = bold_ && foreground_ != kExtendedForeground;
  if (touched && bright) {
    // The PC's light grey is the terminal's own foreground: bright, it is white.
    named = std::to_string(kSgrBrightForeground +
                           (foreground_ == kDefaultForeground ? AnsiColour(kLightGrey) : foreground_));
  } else if (touched && shown_bright_ && !reset && foreground_at == parts.size() &&
             foreground_ != kExtendedForeground) {
    // Bold went off: the dark foreground is named again.
    named = std::to_string(foreground_ == kDefaultForeground ? kSgrDefaultForeground : kSgrForeground + foreground_);
  }
  if (touched) shown_bright_ = bright;
  out += kSequenceStart;
  if (named.empty()) {
    out += parameters;
  } else {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (i > 0) out += ';';
      out += i == foreground_at ? std::string_view(named) : parts[i];
    }
    if (foreground_at == parts.size()) out += ";" + named;
  }
  out += kSgrFinal;
}

}  // namespace talovex
