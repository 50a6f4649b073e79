// The font locator's library: fontconfig's match for the interface's two faces.
#include <fontconfig/fontconfig.h>

#include <optional>

#include "kit/font_locator.h"

namespace {

std::optional<std::string> match_font(FcConfig* config, const char* pattern) {
  std::optional<std::string> found;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern));
  if (pat) {
    FcConfigSubstitute(config, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pat, &result);
    if (match) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        found = reinterpret_cast<const char*>(file);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
  }
  return found;
}

bool locate(std::string& regular, std::string& bold) {
  // Loading the configuration reads the font cache: once for both faces.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return false;
  std::optional<std::string> found = match_font(config, "DejaVu Sans:style=Book");
  bold = match_font(config, "DejaVu Sans:style=Bold").value_or(std::string());
  FcConfigDestroy(config);
  if (!found) return false;
  regular = std::move(*found);
  return true;
}

const FontLocator locator{FontLocator::current_version, locate};

}  // namespace

extern "C" __attribute__((visibility("default"))) const FontLocator* ravelune_font_locator() { return &locator; }
