#pragma once
#include <string>

// fontconfig is asked for the interface's fonts through a library of the program's own,
// libravelune-fontconfig.so, loaded when the fonts are first looked for (module_loader.h): a start that
// reads its kept atlas asks only after its first frame, so fontconfig and the XML parser it brings stay out
// of the start-up and out of the symbol search of the libraries loaded meanwhile. This is what the two sides
// share; both are built from this tree in one build, so C++ types cross the boundary as they are.
struct FontLocator {
  static constexpr int current_version = 1;
  int version = current_version;
  // DejaVu Sans's regular and bold files as fontconfig matches them; false without a regular one, and
  // `bold` empty without a bold one.
  bool (*locate)(std::string& regular, std::string& bold);
};

// The library's one entry point, looked up by name once it is loaded.
extern "C" const FontLocator* ravelune_font_locator();
inline constexpr const char* font_locator_entry = "ravelune_font_locator";
inline constexpr const char* font_locator_file = "libravelune-fontconfig.so";
