/*
 * Derives the program's directory and its title from the executable's path, splitting at the last
 * separator.
 */
#include "UApplicationCore.h"

// Without a separator, npos + 1 wraps to 0 and the directory is empty.
TApplicationCore::TApplicationCore(std::string_view exePath, std::string_view separators,
                                   TErrorBoxes::ShowBox show)
    : FDirectory(exePath.substr(0, exePath.find_last_of(separators) + 1)), FBoxes(std::move(show)) {
}

std::u32string TApplicationCore::TitleFrom(std::u32string_view exePath,
                                           std::u32string_view separators,
                                           char32_t (*lower)(char32_t)) {
    std::u32string_view name = exePath;
    if (const auto last = name.find_last_of(separators); last != name.npos)
        name.remove_prefix(last + 1);
    // "QUELT.v2.exe" gives "QUELT", then "Quelt"; a name without a period is kept whole.
    std::u32string title(name.substr(0, name.find(U'.')));
    for (std::size_t i = 1; i < title.size(); ++i)
        title[i] = lower(title[i]);
    return title;
}
