/*
 * Turns a font name the program asks for into an installed font file in two separate steps.
 * FindFontFile does no substitution of its own and compares family names exactly, so a name from
 * the table has to pass through SubstituteFontFamily first.
 */
#include "platform/FontSubstitution.h"

#include <fontconfig/fontconfig.h>

std::string SubstituteFontFamily(const std::string& requested)
{
    for (const auto& entry : kFontSubstitutes) {
        if (requested == entry.requested) {
            return entry.family;
        }
    }
    return requested;
}

std::string FindFontFile(const std::string& family)
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (pattern == nullptr) {
        return {};
    }
    // Both substitutions must come before FcFontMatch, which expects a pattern already completed
    // by the configuration and the defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string path;
    if (match != nullptr) {
        FcChar8* file = nullptr;
        FcChar8* matchedFamily = nullptr;
        // Only a font of the family asked for will do: a fallback would measure differently.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch) {
            bool familyMatches = false;
            // A font can carry several family names, for instance one per language, so each is
            // compared until the index runs past the last.
            for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &matchedFamily) == FcResultMatch; ++i) {
                if (family == reinterpret_cast<const char*>(matchedFamily)) {
                    familyMatches = true;
                }
            }
            if (familyMatches) {
                // Copied here because `file` points into `match`, which is destroyed below.
                path = reinterpret_cast<const char*>(file);
            }
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return path;
}
