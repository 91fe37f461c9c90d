#include "Scanner/YKQRDecoder.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "Foundation/Charset.h"
#include "Foundation/DispatchQueue.h"
#include "Foundation/Text.h"
#include "Scanner/YKLatin1Neighbours.h"

namespace {
ZXing::DecodeHints qrHints() { return ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode); }

// How the bytes pair up when read as GB18030. `structured`: they stay within GB2312's two-byte
// rows (A1-F7 then A1-FE) or use GB18030's four-byte form, as the Chinese that generators write
// does; Shift_JIS, Big5 and most Latin-1 bytes land on GBK's extension instead (a lead or trail
// byte below A1, or a lead above F7). Of the two-byte characters, `common` are the punctuation,
// numerals and full-width forms (rows 1-3) and the 3,755 characters of level 1 (B0A1-D7F9), which
// make up nearly all Chinese text; `rare` are the other symbol rows (kana, Greek, Cyrillic, box
// drawing), the empty rows and level 2, where the bytes of Cyrillic and accented Latin words fall.
struct GbPairs {
    bool structured = true;
    int common = 0, rare = 0;
};

GbPairs gbPairs(std::string_view bytes) {
    GbPairs pairs;
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const auto digit = [&](std::size_t i) { return at(i) >= 0x30 && at(i) <= 0x39; };
    const auto lead = [&](std::size_t i) { return at(i) >= 0x81 && at(i) <= 0xFE; };
    for (std::size_t i = 0; i < bytes.size();) {
        if (at(i) < 0x80) {
            ++i;
        } else if (i + 3 < bytes.size() && lead(i) && digit(i + 1) && lead(i + 2) && digit(i + 3)) {
            i += 4;
        } else if (i + 1 < bytes.size() && at(i) >= 0xA1 && at(i) <= 0xF7 && at(i + 1) >= 0xA1 && at(i + 1) <= 0xFE) {
            const bool levelOne = at(i) >= 0xB0 && (at(i) < 0xD7 || (at(i) == 0xD7 && at(i + 1) <= 0xF9));
            ++(at(i) <= 0xA3 || levelOne ? pairs.common : pairs.rare);
            i += 2;
        } else {
            pairs.structured = false;
            return pairs;
        }
    }
    return pairs;
}

// True when the bytes read as Shift_JIS hold a half-width voicing mark (ﾞ DE, ﾟ DF) right after a
// half-width kana that takes it (ﾃﾞ, ﾊﾟ). Half-width katakana pair up into common GB2312
// characters ("ﾃﾞｻﾞｲﾝ" is also "棉晦草"); the marks in their places are what Japanese shows.
bool hasVoicedHalfWidthKana(std::string_view bytes) {
    unsigned char previous = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if ((c >= 0x81 && c <= 0x9F) || c >= 0xE0) {
            ++i;  // a two-byte character
            previous = 0;
            continue;
        }
        const bool takesHandakuten = previous >= 0xCA && previous <= 0xCE;                                  // ﾊ-ﾎ
        const bool takesDakuten = takesHandakuten || previous == 0xB3 || (previous >= 0xB6 && previous <= 0xC4);  // ｳ, ｶ-ﾄ
        if ((c == 0xDE && takesDakuten) || (c == 0xDF && takesHandakuten)) return true;
        previous = c;
    }
    return false;
}

enum class Script { None, Latin, Greek, Cyrillic, Hebrew, Arabic, Thai };

// The script of a letter of the single-byte sets; None for everything else (digits, punctuation,
// symbols such as ª µ º × ÷, controls). Thai's vowels and tone marks are letters of its words;
// its long obsolete ฦ is not.
Script scriptOf(char32_t c) {
    using fnd::text::inRange;
    if (inRange(c | 0x20, 'a', 'z') || (inRange(c, 0xC0, 0x24F) && c != 0xD7 && c != 0xF7) || inRange(c, 0x1E00, 0x1EFF)) return Script::Latin;
    if (inRange(c, 0x386, 0x3FF) && c != 0x387) return Script::Greek;
    if (inRange(c, 0x400, 0x481) || inRange(c, 0x48A, 0x52F)) return Script::Cyrillic;
    if (inRange(c, 0x5D0, 0x5EA)) return Script::Hebrew;
    if (inRange(c, 0x620, 0x64A) || inRange(c, 0x671, 0x6D3)) return Script::Arabic;
    if ((inRange(c, 0xE01, 0xE3A) && c != 0xE26) || inRange(c, 0xE40, 0xE4E)) return Script::Thai;
    return Script::None;
}

// Whether Thai letter c may stand after `before` (anything else, or 0 at the start of a word; c is
// 0 at its end), as Thai is typed: vowels above and below, and ็, sit on a consonant; tone marks on
// a consonant or such a vowel; ์ on a consonant or a vowel above; the vowels after a consonant
// (ะ า ำ ๅ) follow it or its tone mark; a vowel written before its consonant (เ แ โ ใ ไ), and ั,
// are followed by one (ั perhaps after a tone mark). Other sets' bytes read in TIS-620 rarely keep
// to this: "用户名" in GBK reads "ำรปงร๛".
bool thaiFollows(char32_t before, char32_t c) {
    using fnd::text::inRange;
    const auto consonant = [](char32_t x) { return inRange(x, 0xE01, 0xE2E); };
    const auto above = [](char32_t x) { return x == 0xE31 || inRange(x, 0xE34, 0xE37); };
    const auto below = [](char32_t x) { return inRange(x, 0xE38, 0xE3A); };
    const auto tone = [](char32_t x) { return inRange(x, 0xE48, 0xE4B); };
    const auto leading = [](char32_t x) { return inRange(x, 0xE40, 0xE44); };
    if (leading(before) || before == 0xE31) return consonant(c) || (before == 0xE31 && tone(c));
    if (above(c) || below(c) || c == 0xE47 || c == 0xE4D || c == 0xE4E) return consonant(before);
    if (tone(c)) return consonant(before) || above(before) || below(before);
    if (c == 0xE4C) return consonant(before) || above(before);
    if (c == 0xE30 || c == 0xE32 || c == 0xE33 || c == 0xE45) return consonant(before) || tone(before);
    return true;
}

// Whether a symbol at the edge of a word, glued to its first letter (`beforeLetter`) or after its
// last, is one that no language writes against a letter: ©, ®, ¹, ¤, ¬ and their kind, where
// ISO-8859-2's Š, š, ą and windows-1250's Ą stand in Latin-1 ("©afránková", "¹estitisícovka",
// "mam±"), and ¿ or ¡ after a letter ("rozmówmy¿"). Punctuation languages do write there (¿ ¡
// before a word, quotes, ª º ° µ), and ² ³ after m (m², cm³) are not such symbols.
bool gluedSymbol(char32_t symbol, char32_t letter, bool beforeLetter) {
    static constexpr std::u32string_view kNeverGlued = U"©®¹²³¤¬¦¨¯´¸±¼½¾×÷¢£¥§¶";
    if (symbol == U'¿' || symbol == U'¡') return !beforeLetter;
    if (kNeverGlued.find(symbol) == std::u32string_view::npos) return false;
    return !(!beforeLetter && (symbol == U'²' || symbol == U'³') && (letter | 0x20) == 'm');
}

// How many words of a single-byte reading look like another set's bytes read in this one: a word
// (what lies between ASCII spaces, digits and punctuation) with a control character (C1), with a
// symbol between two letters ("Za¿ó³æ"; not Catalan's l·l, a soft hyphen, or windows-1252's
// apostrophe ’ and dash –, which words hold there: "Esztergom–Budapest") or glued to its edge as
// gluedSymbol tells, with letters of two scripts ("cafй"), made of more symbols than letters
// ("±±¾©"), of two or more Latin letters none of them ASCII ("Ïðèâåò", the Latin-1 reading of a
// Cyrillic or Greek word), with a combining mark left on a letter that takes none (windows-1258
// writes Vietnamese's tones as marks after the vowel, which the converter joins with it; on a
// consonant it stays: "luned́"), or with Thai letters out of their order.
int misreadWords(std::string_view utf8) {
    int flaws = 0;
    const std::vector<char32_t> text = fnd::text::codePoints(utf8);
    const auto asciiOther = [](char32_t c) { return c < 0x80 && scriptOf(c) == Script::None; };
    for (std::size_t i = 0; i < text.size();) {
        if (asciiOther(text[i])) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        int letters = 0, asciiLetters = 0, symbols = 0, symbolsSinceLetter = 0;
        bool control = false, symbolBetween = false, twoScripts = false, strayMark = false, thaiOrder = true;
        Script script = Script::None;
        char32_t before = 0, lastLetter = 0;
        for (; i < text.size() && !asciiOther(text[i]); before = text[i++]) {
            const Script s = scriptOf(text[i]);
            if (s == Script::Thai || scriptOf(before) == Script::Thai) thaiOrder &= thaiFollows(before, s == Script::Thai ? text[i] : 0);
            if (s == Script::None) {
                ++symbols;
                ++symbolsSinceLetter;
                control |= fnd::text::inRange(text[i], 0x80, 0x9F);
                strayMark |= fnd::text::inRange(text[i], 0x300, 0x36F);
                continue;
            }
            const bool catalanDot = before == U'·' && (lastLetter | 0x20) == 'l' && (text[i] | 0x20) == 'l';
            const bool written = symbolsSinceLetter == 1 && (catalanDot || before == U'\u00AD' || before == U'’' || before == U'–');
            symbolBetween |= letters > 0 && symbolsSinceLetter > 0 && !written;
            symbolsSinceLetter = 0;
            twoScripts |= script != Script::None && s != script;
            script = s;
            lastLetter = text[i];
            ++letters;
            asciiLetters += text[i] < 0x80;
        }
        if (scriptOf(before) == Script::Thai) thaiOrder &= thaiFollows(before, 0);
        const std::size_t end = i;
        const bool glued = end - start >= 2 && ((scriptOf(text[start]) == Script::None && scriptOf(text[start + 1]) != Script::None &&
                                                  gluedSymbol(text[start], text[start + 1], true)) ||
                                                 (scriptOf(text[end - 1]) == Script::None && scriptOf(text[end - 2]) != Script::None &&
                                                  gluedSymbol(text[end - 1], text[end - 2], false)));
        flaws += control || symbolBetween || glued || twoScripts || strayMark || !thaiOrder || (symbols > letters && symbols > 1) ||
                 (script == Script::Latin && letters > 1 && asciiLetters == 0);
    }
    return flaws;
}

// Whether a single-byte set the detector names is the one a language's own computers wrote it in,
// so that its reading may stand against Latin-1's where both read as cleanly: the Central
// European, Turkish, Vietnamese and Thai sets, and those of the other scripts. On a few Latin
// letters its other answers (ISO-8859-3, -10, -13, IBM852, the Mac's, ...) are guesses among sets
// that read most of Latin-1's letters alike ("señor" as ISO-8859-10 is "seņor"). Windows-1258
// writes most of Vietnamese's toned vowels as the vowel and a mark (bytes CC D2 DE EC F2): Latin
// text it is guessed for holds none ("Dobrý den" would read "Dobrư den").
bool namesItsLanguagesSet(std::string_view charset, std::string_view bytes) {
    static constexpr std::string_view kSets[] = {"WINDOWS-1250", "ISO-8859-2", "ISO-8859-9",   "TIS-620",    "WINDOWS-1251",
                                                 "ISO-8859-5",   "KOI8-R",     "WINDOWS-1253", "ISO-8859-7", "WINDOWS-1255",
                                                 "ISO-8859-8",   "WINDOWS-1256", "ISO-8859-6"};
    if (charset == "WINDOWS-1258") return bytes.find_first_of("\xCC\xD2\xDE\xEC\xF2") != std::string_view::npos;
    return std::find(std::begin(kSets), std::end(kSets), charset) != std::end(kSets);
}

// The letters above ASCII that a language writes, in both cases, and the ASCII letters that its
// own words never hold.
struct Alphabet {
    std::u32string_view letters;
    std::string_view neverAscii = {};
};

// The languages written in Latin-1 (and windows-1252, which adds French's œ and Ÿ). Icelandic
// writes no c, q or z, its loanwords spelt anew, so that þ or ö beside one is another set's letter
// (Turkish "Özdoðan", "Þaziye"); Faroese keeps a loanword's c, w and z ("cricketliði").
constexpr Alphabet kLatin1Languages[] = {
    {U"áéíóúýðþæöÁÉÍÓÚÝÐÞÆÖ", "cqz"},                       // Icelandic
    {U"áéíóúýðæøÁÉÍÓÚÝÐÆØ", "q"},                           // Faroese
    {U"æøåéêèôòóüäöçÆØÅÉÊÈÔÒÓÜÄÖÇ"},                        // Danish, Norwegian
    {U"åäöéüÅÄÖÉÜ"},                                         // Swedish, Finnish
    {U"äöüßéÄÖÜÉ"},                                          // German
    {U"àâæçéèêëîïôùûüÿœÀÂÆÇÉÈÊËÎÏÔÙÛÜŸŒ"},                  // French
    {U"áéíóúñüÁÉÍÓÚÑÜ"},                                     // Spanish, Tagalog
    {U"áéíóúñüçãàèòÁÉÍÓÚÑÜÇÃÀÈÒ"},                           // Galician
    {U"áâãàçéêíóôõúüÁÂÃÀÇÉÊÍÓÔÕÚÜ"},                         // Portuguese
    {U"àèéìíòóùúîÀÈÉÌÍÒÓÙÚÎ"},                               // Italian
    {U"àçèéíïòóúüÀÇÈÉÍÏÒÓÚÜ"},                               // Catalan
    {U"áéíóúàèëïöüêôâûäçñîÁÉÍÓÚÀÈËÏÖÜÊÔÂÛÄÇÑÎ"},             // Dutch
    {U"áéíóúýàèòêëïôöûüäñâÁÉÍÓÚÝÀÈÒÊËÏÔÖÛÜÄÑÂ"},             // Afrikaans
    {U"áéíóúñüàèòçïÁÉÍÓÚÑÜÀÈÒÇÏ"},                           // Aragonese
    {U"àèòáéíóúçïüôëÀÈÒÁÉÍÓÚÇÏÜÔË"},                         // Occitan
    {U"ùñêüéâïëáôûóíåèàçãÙÑÊÜÉÂÏËÁÔÛÓÍÅÈÀÇÃ"},               // Breton
    {U"ñüéöèáóôäíûúçêâîëïàÑÜÉÖÈÁÓÔÄÍÛÚÇÊÂÎËÏÀ"},             // Basque
    {U"àèìòùáéíóúçôÀÈÌÒÙÁÉÍÓÚÇÔ"},                           // Irish, Scottish Gaelic, Manx
    {U"ëçËÇ"},                                               // Albanian
};

// The languages of windows-1250 and ISO-8859-2.
constexpr Alphabet kCentralEuropeanLanguages[] = {
    {U"ąćęłńóśźżĄĆĘŁŃÓŚŹŻ"},                    // Polish
    {U"áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ"},         // Czech
    {U"áäčďéíĺľňóôŕšťúýžÁÄČĎÉÍĹĽŇÓÔŔŠŤÚÝŽ"},     // Slovak
    {U"áéíóöőúüűÁÉÍÓÖŐÚÜŰ"},                     // Hungarian
    {U"čćđšžČĆĐŠŽ"},                             // Slovene, Croatian, Bosnian
    {U"ăâîşţĂÂÎŞŢ"},                             // Romanian
    {U"äöüßÄÖÜ"},                                // German
    {U"çëÇË"},                                   // Albanian
};

// Turkish, of ISO-8859-9, writes no q, w or x.
constexpr Alphabet kTurkishLanguages[] = {{U"çğıöşüâîûÇĞİÖŞÜÂÎÛ", "qwx"}};

// The languages whose letters a set's reading is held to; none for the sets of other scripts and
// for Vietnamese's, whose readings are judged by misreadWords alone.
std::span<const Alphabet> languagesOf(std::string_view charset) {
    if (charset == "ISO-8859-1" || charset == "WINDOWS-1252") return kLatin1Languages;
    if (charset == "WINDOWS-1250" || charset == "ISO-8859-2") return kCentralEuropeanLanguages;
    if (charset == "ISO-8859-9" || charset == "WINDOWS-1254") return kTurkishLanguages;
    return {};
}

bool writes(const Alphabet& language, const std::vector<char32_t>& word) {
    return std::all_of(word.begin(), word.end(), [&](char32_t c) {
        if (c < 0x80) return language.neverAscii.find(char(c | 0x20)) == std::string_view::npos;
        return scriptOf(c) != Script::Latin || language.letters.find(c) != std::u32string_view::npos;
    });
}

// How Latin-1's languages write a small letter above ASCII between two neighbours (a space for
// the start or end of a word), by the table their dictionaries give: with both at once (Around),
// each on its side but in other words (Apart: "kabalaðý", whose ð and ý are Turkish's ğ and ı,
// and Slovene's č read as è in "Donaèan"), or with one of them nowhere (Never: Polish
// "Kamieñsk", ñ before s; Czech "Dìkuji", ì inside a word; Hungarian "Árvíztûrõ", õ but before
// e; Turkish "Þiþli", þ before l; Vietnamese "Tiêìng").
enum class Beside { Never, Apart, Around };
Beside latin1Neighbours(char32_t letter, char32_t before, char32_t after) {
    for (const Latin1Neighbours& n : kLatin1Neighbours) {
        if (n.letter != letter) continue;
        bool seenBefore = false, seenAfter = false;
        for (std::size_t i = 0; i + 1 < n.around.size(); i += 2) {
            if (n.around[i] == before && n.around[i + 1] == after) return Beside::Around;
            seenBefore |= n.around[i] == before;
            seenAfter |= n.around[i + 1] == after;
        }
        return seenBefore && seenAfter ? Beside::Apart : Beside::Never;
    }
    return Beside::Never;
}

// Whether every three letters in a row of a word are among a language's (a table of them one after
// another in order), once the word holds one of the letters that tell the language apart. Letters
// are small as lower makes them; a space stands for the word's start and end.
template <typename Lower>
bool writesEveryRun(std::u32string_view runs, std::u32string_view ownLetters, const std::vector<char32_t>& word, Lower lower) {
    if (std::none_of(word.begin(), word.end(), [&](char32_t c) { return ownLetters.find(c) != std::u32string_view::npos; })) return true;
    std::u32string letters = U" ";
    for (char32_t c : word) letters += scriptOf(c) == Script::Latin ? lower(c) : U' ';
    letters += U' ';
    for (std::size_t i = 0; i + 3 <= letters.size(); ++i) {
        const std::u32string_view three = std::u32string_view(letters).substr(i, 3);
        if (three.substr(0, 2) == U"  " || three.substr(1, 2) == U"  ") continue;
        std::size_t low = 0, high = runs.size() / 3;
        while (low < high) {
            const std::size_t middle = (low + high) / 2;
            if (runs.substr(middle * 3, 3) < three)
                low = middle + 1;
            else
                high = middle;
        }
        if (low == runs.size() / 3 || runs.substr(low * 3, 3) != three) return false;
    }
    return true;
}

// Latin-1's capitals small, and the ones windows-1252 adds (Œ Š Ž Ÿ).
char32_t latin1Lower(char32_t c) {
    if (fnd::text::inRange(c, 'A', 'Z') || (fnd::text::inRange(c, 0xC0, 0xDE) && c != 0xD7)) return c + 0x20;
    switch (c) {
        case U'Œ': return U'œ';
        case U'Š': return U'š';
        case U'Ž': return U'ž';
        case U'Ÿ': return U'ÿ';
        default: return c;
    }
}

char32_t turkishLower(char32_t c) {
    if (c == U'Ğ' || c == U'Ş') return c + 1;
    return c == U'İ' ? U'i' : latin1Lower(c);
}

// Whether Turkish writes a word holding ğ, ı or ş, three letters at a time: Czech's and Slovak's ý
// read in ISO-8859-9 is ı among letters Turkish never puts together ("Chıle", "pridlhı").
bool turkishWrites(const std::vector<char32_t>& word) {
    return writesEveryRun(kTurkishTrigrams, U"ğışİĞŞ", word, turkishLower);
}

// Whether Icelandic or Faroese, the languages that write ð and þ, write a word holding one three
// letters at a time: Turkish's ğ and ş read as ð and þ ("eðlenilmiyor", "baþarmadýk") and
// Croatian's đ read as ð ("meðuvrijeme") sit among letters of their own languages.
bool ethThornWrites(const std::vector<char32_t>& word) { return writesEveryRun(kEthThornTrigrams, U"ðþÐÞ", word, latin1Lower); }

// Whether Latin-1's languages write a word as Latin-1 reads it, letter by letter: each accented
// letter among the neighbours the table gives it, no accented capital after a small letter
// (Vietnamese's tone marks: "CaÒm"), and no symbol above ASCII right after a letter but the ones
// such text puts there (ª º ° µ ·, quotes, ® ©, ² ³ after m), where Polish ą, ż and ł stand in
// Latin-1 ("mam¹", "by³", "rozmówmy¿").
bool latin1WritesItsPairs(const std::vector<char32_t>& word) {
    const auto isLetter = [](char32_t c) { return scriptOf(c) == Script::Latin; };
    const auto lower = latin1Lower;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char32_t c = word[i], previous = i > 0 ? word[i - 1] : 0;
        if (!isLetter(c)) {
            static constexpr std::u32string_view kAfterLetters = U"ªº°µ·«»®©";
            if (c >= 0x80 && isLetter(previous) && kAfterLetters.find(c) == std::u32string_view::npos &&
                !((c == U'²' || c == U'³') && lower(previous) == 'm'))
                return false;
            continue;
        }
        if (c >= 0x80 && lower(c) != c && isLetter(previous) && lower(previous) == previous) return false;
        const char32_t before = isLetter(previous) ? lower(previous) : U' ';
        const char32_t after = i + 1 < word.size() && isLetter(word[i + 1]) ? lower(word[i + 1]) : U' ';
        if (c >= 0x80) {
            const Beside beside = latin1Neighbours(lower(c), before, after);
            if (beside == Beside::Never) return false;
            // Czech's and Slovak's ý between consonants ("hýl", "Sýba") is Turkish's ı there in
            // ISO-8859-9, and Turkish writes those three letters too: there they are no evidence.
            static constexpr std::u32string_view kConsonants = U"bcdfghjklmnpqrstvwxz";
            const bool betweenConsonants =
                kConsonants.find(before) != std::u32string_view::npos && kConsonants.find(after) != std::u32string_view::npos;
            if (!(lower(c) == U'ý' && betweenConsonants) && beside != Beside::Around) return false;
        }
    }
    return true;
}

// How many words of a reading in a Latin set hold a letter that none of the set's languages
// writes, that Latin-1's write in no such place or among letters Icelandic and Faroese never run
// together with ð or þ, or, in Turkish's sets, three letters in a row no Turkish word has: the
// evidence, beyond misreadWords, that the bytes are another set's. Words of ASCII letters only are
// every set's.
int unwrittenWords(std::string_view utf8, std::string_view charset) {
    const std::span<const Alphabet> languages = languagesOf(charset);
    if (languages.empty()) return 0;
    const std::vector<char32_t> text = fnd::text::codePoints(utf8);
    const auto asciiOther = [](char32_t c) { return c < 0x80 && scriptOf(c) == Script::None; };
    int words = 0;
    std::vector<char32_t> word;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !asciiOther(text[i])) {
            word.push_back(text[i]);
            continue;
        }
        if (std::any_of(word.begin(), word.end(), [](char32_t c) { return c >= 0x80; })) {
            const bool written = std::any_of(languages.begin(), languages.end(), [&](const Alphabet& l) { return writes(l, word); });
            words += !written || (languages.data() == std::data(kLatin1Languages) && (!latin1WritesItsPairs(word) || !ethThornWrites(word))) ||
                     (languages.data() == std::data(kTurkishLanguages) && !turkishWrites(word));
        }
        word.clear();
    }
    return words;
}

// The letters of the Central European sets small, as their lower case has them: in Latin
// Extended-A a capital and its small letter are neighbours, the capital first (odd in Ĺ-Ň and
// Ź-Ž, even elsewhere).
char32_t centralEuropeanLower(char32_t c) {
    if (c < 0x100) return latin1Lower(c);
    if (c > 0x17F) return c;
    const bool oddCapitals = fnd::text::inRange(c, 0x139, 0x148) || fnd::text::inRange(c, 0x179, 0x17E);
    return (c % 2 == 1) == oddCapitals ? c + 1 : c;
}

// The windows-1250 byte of a letter of the Central European sets; 0 for one it lacks.
unsigned char windows1250Byte(char32_t c) {
    static constexpr char32_t kHigh[] = {
        0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021, 0,      0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0,      0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
        0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
        0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
        0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
        0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
        0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
        0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};
    if (c < 0x80) return static_cast<unsigned char>(c);
    const auto at = std::find(std::begin(kHigh), std::end(kHigh), c);
    return at == std::end(kHigh) ? 0 : static_cast<unsigned char>(0x80 + (at - std::begin(kHigh)));
}

// The four-letter runs of a family of sets' languages (YKLatin1Neighbours.h), the letters whose
// runs it holds (those another family reads from the same byte as another letter), how the family
// lowers its letters, and its byte of a letter (0 for none).
struct Quadgrams {
    std::span<const std::uint32_t> runs;
    std::u32string_view contested;
    char32_t (*lower)(char32_t);
    unsigned char (*byteOf)(char32_t);
};

unsigned char latin1Byte(char32_t c) { return c < 0x100 ? static_cast<unsigned char>(c) : 0; }


unsigned char windows1254Byte(char32_t c) {
    switch (c) {
        case U'Ğ': return 0xD0;
        case U'İ': return 0xDD;
        case U'Ş': return 0xDE;
        case U'ğ': return 0xF0;
        case U'ı': return 0xFD;
        case U'ş': return 0xFE;
        case U'Ð': case U'Ý': case U'Þ': case U'ð': case U'ý': case U'þ': return 0;
        default: return latin1Byte(c);
    }
}

const Quadgrams* quadgramsOf(std::string_view charset) {
    static constexpr Quadgrams kLatin1{kLatin1Quadgrams, U"àãåæèêìïðñòõøùûþý", latin1Lower, latin1Byte};
    static constexpr Quadgrams kCentralEuropean{kCentralEuropeanQuadgrams, U"ŕăĺćčęěďđńňőřůűţ", centralEuropeanLower, windows1250Byte};
    static constexpr Quadgrams kTurkish{kTurkishQuadgrams, U"ğış", turkishLower, windows1254Byte};
    if (charset == "ISO-8859-1" || charset == "WINDOWS-1252") return &kLatin1;
    if (charset == "WINDOWS-1250" || charset == "ISO-8859-2") return &kCentralEuropean;
    if (charset == "ISO-8859-9" || charset == "WINDOWS-1254") return &kTurkish;
    return nullptr;
}

// How many words of a reading in a Latin set run four letters together around one of its
// contested letters that none of its languages' words does: where Latin-1's and another family's
// readings both pass letter by letter, the one whose words its dictionaries hold is the language
// written. Turkish "abandık" and Czech "zamčení" read in Latin-1 are "abandýk" and "zamèení", each
// letter beside neighbours Icelandic and French give it, but no Latin-1 word runs "ndýk" or "mèen";
// Latin-1's "señor" read in windows-1250 is "seńor", and no Polish word runs "eńor". A set with no
// runs of its own (windows-1258) has none unseen.
int unseenWords(std::string_view utf8, std::string_view charset) {
    const Quadgrams* quadgrams = quadgramsOf(charset);
    if (!quadgrams) return 0;
    const std::vector<char32_t> text = fnd::text::codePoints(utf8);
    const auto contested = [&](char32_t c) { return quadgrams->contested.find(c) != std::u32string_view::npos; };
    const auto seen = [&](const std::u32string& run, std::size_t at) {
        std::uint32_t four = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const unsigned char b = run[at + k] == U' ' ? ' ' : quadgrams->byteOf(run[at + k]);
            if (b == 0) return false;
            four = four << 8 | b;
        }
        return std::binary_search(quadgrams->runs.begin(), quadgrams->runs.end(), four);
    };
    int words = 0;
    bool unseen = false;
    std::u32string run = U" ";
    const auto endRun = [&] {
        if (run.size() > 1) {
            run += U' ';
            for (std::size_t at = 0; !unseen && at + 4 <= run.size(); ++at)
                if (std::any_of(run.begin() + long(at), run.begin() + long(at) + 4, contested)) unseen = !seen(run, at);
        }
        run.resize(1);  // the space before a run
    };
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char32_t c = i < text.size() ? text[i] : U' ';
        if (scriptOf(c) == Script::Latin) {
            run += quadgrams->lower(c);
            continue;
        }
        endRun();
        if (c < 0x80) {  // a word ends
            words += unseen;
            unseen = false;
        }
    }
    return words;
}

// The windows-1252 byte of a small letter of Latin-1's languages (windows-1252 adds œ, š and ž);
// 0 for one it lacks.
unsigned char windows1252Letter(char32_t c) {
    switch (c) {
        case U'œ': return 0x9C;
        case U'š': return 0x9A;
        case U'ž': return 0x9E;
        default: return c < 0x100 ? static_cast<unsigned char>(c) : 0;
    }
}

// Which of Latin-1's languages (a bit each, as YKLatin1Neighbours.h gives them) write a run of
// small letters whole, a space at each end: every three letters in a row of it, and every four
// around a letter the Central European and Turkish sets read as another.
std::uint32_t latin1LanguagesWriting(const std::u32string& run) {
    std::uint32_t languages = ~std::uint32_t(0);
    for (std::size_t at = 0; at + 3 <= run.size() && languages != 0; ++at) {
        std::uint32_t three = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            const unsigned char b = windows1252Letter(run[at + k]);
            if (b == 0) return 0;
            three = three << 8 | b;
        }
        const auto found = std::lower_bound(std::begin(kLatin1Trigrams), std::end(kLatin1Trigrams), three);
        if (found == std::end(kLatin1Trigrams) || *found != three) return 0;
        languages &= kLatin1TrigramLanguages[found - std::begin(kLatin1Trigrams)];
    }
    const Quadgrams& quadgrams = *quadgramsOf("ISO-8859-1");
    for (std::size_t at = 0; at + 4 <= run.size() && languages != 0; ++at) {
        if (std::none_of(run.begin() + long(at), run.begin() + long(at) + 4,
                         [&](char32_t c) { return quadgrams.contested.find(c) != std::u32string_view::npos; }))
            continue;
        std::uint32_t four = 0;
        for (std::size_t k = 0; k < 4; ++k) four = four << 8 | latin1Byte(run[at + k]);
        const auto found = std::lower_bound(std::begin(kLatin1Quadgrams), std::end(kLatin1Quadgrams), four);
        if (found == std::end(kLatin1Quadgrams) || *found != four) return 0;
        languages &= kLatin1QuadgramLanguages[found - std::begin(kLatin1Quadgrams)];
    }
    return languages;
}

// How many words of a reading in Latin-1 or windows-1252 that hold a letter above ASCII no one of
// Latin-1's languages writes whole, though every run of it may be one of theirs: Slovene's
// "lončar" read in Latin-1 is "lonèar", whose "lonè" only Italian and "nèar" only Occitan write.
// Other sets' readings have none.
int strayWords(std::string_view utf8, std::string_view charset) {
    if (charset != "ISO-8859-1" && charset != "WINDOWS-1252") return 0;
    const std::vector<char32_t> text = fnd::text::codePoints(utf8);
    int words = 0;
    std::uint32_t languages = ~std::uint32_t(0);
    bool aboveAscii = false;
    std::u32string run = U" ";
    for (std::size_t i = 0; i <= text.size(); ++i) {
        const char32_t c = i < text.size() ? text[i] : U' ';
        if (scriptOf(c) == Script::Latin) {
            run += latin1Lower(c);
            aboveAscii |= c >= 0x80;
            continue;
        }
        if (run.size() > 1 && languages != 0) languages &= latin1LanguagesWriting(run + U' ');
        run.resize(1);
        if (c < 0x80) {  // a word ends
            words += aboveAscii && languages == 0;
            languages = ~std::uint32_t(0);
            aboveAscii = false;
        }
    }
    return words;
}

bool hasC1Control(std::string_view utf8) { return fnd::text::anyInRange(utf8, 0x80, 0x9F); }

// Windows-1250 and ISO-8859-2 read most letters alike, and the detector often names one for the
// other's bytes: windows-1250 keeps š ś ť ž ź at 0x8A-0x9F, C1 controls in ISO-8859-2 ("Łódź"
// would show "Łód"), and ISO-8859-2's Ą ą Ś ś Ź ť ... are symbols in windows-1250 ("¬ródło").
// The set that leaves more of the bytes above ASCII as letters is the one they were written in;
// where both leave as many (ą and š, ľ and ž trade places), the one whose words its languages
// write, then the detector's. The set chosen comes with its reading, none when the bytes are not
// valid in it.
struct SetReading {
    std::string set;
    std::optional<std::string> text;
};
SetReading centralEuropeanSet(std::string_view bytes, const std::string& detected) {
    const std::string other = detected == "ISO-8859-2" ? "WINDOWS-1250" : "ISO-8859-2";
    auto otherText = fnd::text::toUtf8FromCharset(bytes, other);
    auto ownText = fnd::text::toUtf8FromCharset(bytes, detected);
    if (!otherText) return {detected, std::move(ownText)};
    if (!ownText) return {other, std::move(otherText)};
    const auto letters = [](const std::string& utf8) {
        const std::vector<char32_t> text = fnd::text::codePoints(utf8);
        return std::count_if(text.begin(), text.end(), [](char32_t c) { return c >= 0x80 && scriptOf(c) != Script::None; });
    };
    const auto rank = [&](const std::string& utf8, const std::string& set) {
        return std::tuple(hasC1Control(utf8) ? 0 : 1, letters(utf8), -unwrittenWords(utf8, set));
    };
    if (rank(*otherText, other) > rank(*ownText, detected)) return {other, std::move(otherText)};
    return {detected, std::move(ownText)};
}

// Whether a character is one of the CJK scripts': ideographs, kana (half-width too), Hangul, and
// the full-width forms.
bool isCjk(char32_t c) {
    using fnd::text::inRange;
    return inRange(c, 0x2E80, 0x9FFF) || inRange(c, 0xAC00, 0xD7AF) || inRange(c, 0xF900, 0xFAFF) || inRange(c, 0xFF00, 0xFFEF) ||
           inRange(c, 0x20000, 0x3FFFF);
}

// How many CJK characters or half-width kana of a reading sit inside a Latin word: between two
// Latin letters ("nie徇iertelnik", "Wi從iewski"), or alone, glued to a small Latin letter on one side
// and to neither a CJK character nor a digit on the other ("斬l nam je", "ｯaba"): another set's
// letter read as a two-byte character with the byte after it, or as a kana. Chinese and Japanese
// beside Latin words write runs of their own characters ("iPhone手机", "Tシャツ"), or a lone one
// after a number ("3个apple").
int cjkInsideLatin(std::string_view utf8) {
    const std::vector<char32_t> text = fnd::text::codePoints(utf8);
    const auto latin = [](char32_t c) { return scriptOf(c) == Script::Latin; };
    const auto small = [](char32_t c) { return scriptOf(c) == Script::Latin && centralEuropeanLower(c) == c && latin1Lower(c) == c; };
    const auto digit = [](char32_t c) { return fnd::text::inRange(c, '0', '9'); };
    int inside = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isCjk(text[i])) continue;
        const char32_t before = i > 0 ? text[i - 1] : 0, after = i + 1 < text.size() ? text[i + 1] : 0;
        if (latin(before) && latin(after)) {
            ++inside;
        } else if (!isCjk(before) && !isCjk(after)) {
            inside += (small(before) && !digit(after)) || (small(after) && !digit(before));
        }
    }
    return inside;
}

// A single-byte reading and what counts against it, worst first: a C1 control, misread words,
// words its languages do not write, words they write letter by letter but never so four at a time.
struct Judged {
    std::string text;
    std::tuple<bool, int, int, int> against;
    // Whether it reads better than a CJK reading that puts `inside` characters inside Latin words:
    // no control, no misread word, and fewer words its languages do not write ("iPhone手" is
    // "iPhoneÊÖ" in Latin-1, a capital after a small letter).
    bool plainer(int inside) const { return !std::get<0>(against) && std::get<1>(against) == 0 && std::get<2>(against) < inside; }
};
Judged judge(const std::string& set, std::string text) {
    auto against = std::tuple(hasC1Control(text), misreadWords(text), unwrittenWords(text, set), unseenWords(text, set));
    return {std::move(text), against};
}

// The single-byte reading with least against it, of the detector's, Latin-1's, and those of the
// sets byte-mode text without a set is most often written in that keep letters where Latin-1 has
// C1 controls: windows-1252 (which browsers read for "ISO-8859-1": "cœur", "Šedlbauerová"), and
// windows-1250 or ISO-8859-2 as centralEuropeanSet chooses ("Gajdůšek", "ścienieć"). Where two
// have as little against them, the earlier of those stands.
Judged bestSingleByte(std::string_view bytes, const SetReading& own, const std::string& latin) {
    std::vector<Judged> readings;
    if (own.text) readings.push_back(judge(own.set, *own.text));
    readings.push_back(judge("ISO-8859-1", latin));
    if (auto text = fnd::text::toUtf8FromCharset(bytes, "WINDOWS-1252")) readings.push_back(judge("WINDOWS-1252", std::move(*text)));
    if (SetReading ce = centralEuropeanSet(bytes, "WINDOWS-1250"); ce.text) readings.push_back(judge(ce.set, std::move(*ce.text)));
    return *std::min_element(readings.begin(), readings.end(), [](const Judged& a, const Judged& b) { return a.against < b.against; });
}

// What of a text the detector reads: its start up to the 64th byte above ASCII. Its probers cost
// per byte, on a paragraph of Hebrew or Chinese more than a tenth of the frame's decode, and the
// bytes above ASCII are its evidence: a paragraph of another script settles its answer within a
// sentence, while Latin text, whose few accented letters may all come at its end ("Dzień dobry!
// ... Zażółć gęślą jaźń."), is read whole.
std::string_view detectorSample(std::string_view bytes) {
    constexpr int kEvidence = 64;
    int high = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80 && ++high == kEvidence) return bytes.substr(0, i + 1);
    return bytes;
}

// The bytes of a sentence, on which the detector's TIS-620 is evidence against Chinese and katakana.
constexpr std::size_t kThaiSentenceBytes = 24;

// The set iconv reads the bytes of an ECI in (the ECI register's numbers); null for binary data
// and for numbers that name no set. The Japanese, Korean and Chinese sets are read with their
// supersets, which read every byte of the standard sets alike: the GB2312 and GBK numbers carry
// GB18030 from most writers.
const char* charsetOfEci(int eci) {
    static constexpr const char* kIso8859[] = {"ISO-8859-1", "ISO-8859-2", "ISO-8859-3",  "ISO-8859-4",  "ISO-8859-5",  "ISO-8859-6",
                                               "ISO-8859-7", "ISO-8859-8", "ISO-8859-9",  "ISO-8859-10", "ISO-8859-11", nullptr,
                                               "ISO-8859-13", "ISO-8859-14", "ISO-8859-15", "ISO-8859-16"};
    static constexpr const char* kFrom20[] = {"CP932",    "CP1250",   "CP1251", "CP1252",  "CP1256",   "UTF-16BE",
                                              "UTF-8",    "ASCII",    "BIG5-HKSCS", "GB18030", "CP949", "GB18030",
                                              "GB18030",  "UTF-16LE", "UTF-32BE", "UTF-32LE"};
    if (eci == 0 || eci == 2) return "CP437";
    if (eci == 1) return "ISO-8859-1";
    if (eci >= 3 && eci <= 18) return kIso8859[eci - 3];
    if (eci >= 20 && eci <= 35) return kFrom20[eci - 20];
    if (eci == 170) return "ASCII";
    return nullptr;
}

// Seven-bit text is ASCII unless its escapes switch to a set (ISO-2022-JP and its kind); other
// bytes that are valid UTF-8 are UTF-8 as a rule.
bool isPlain(std::string_view bytes) {
    return fnd::text::isAscii(bytes) ? bytes.find('\x1b') == std::string_view::npos : fnd::text::isValidUtf8(bytes);
}

// A code with an ECI reads by it; UTF-8 bytes, ASCII, and codes with kanji-mode segments (their
// generator thought in Shift_JIS) read as the decoder has them; other byte-mode text goes through
// the detection. The frame is decoded once: the rest works on the result's bytes.
std::string textOf(const ZXing::Result& result) {
    if (result.hasECI()) {
        const ZXing::ByteArray bytes = result.bytesECI();
        return YKQRDecoder::textOfEciBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())).value_or(result.text());
    }
    const ZXing::ByteArray& bytes = result.bytes();
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (isPlain(raw)) return YKQRDecoder::textOfByteMode(raw, result.text());
    // Read as Latin-1, every byte of a byte-mode or numeric segment is one character and every
    // two-byte kanji one character: fewer characters than bytes means kanji.
    ZXing::Result latin = result;
    latin.setCharacterSet("ISO-8859-1");
    if (fnd::text::codePoints(latin.text()).size() != bytes.size()) return result.text();
    return YKQRDecoder::textOfUnmarkedBytes(raw, result.text());
}
}  // namespace

std::optional<std::string> YKQRDecoder::read(const dev::PixelBuffer& image, const ui::Rect& subset) {
    if (image.width <= 0 || image.height <= 0) return std::nullopt;
    const ZXing::ImageView whole(image.bytes.data(), image.width, image.height, ZXing::ImageFormat::BGRX, image.bytesPerRow);
    const auto view = whole.cropped(int(std::lround(subset.x())), int(std::lround(subset.y())),
                                    int(std::lround(subset.width())), int(std::lround(subset.height())));
    if (view.width() <= 0 || view.height() <= 0) return std::nullopt;
    const auto result = ZXing::ReadBarcode(view, qrHints());
    if (!result.isValid()) return std::nullopt;
    return textOf(result);
}

std::optional<std::string> YKQRDecoder::textOfEciBytes(std::string_view bytes) {
    if (!bytes.empty() && bytes.front() == ']') bytes.remove_prefix(std::min<std::size_t>(3, bytes.size()));
    std::string text, run;
    int eci = 3;  // bytes before the first ECI are in the default set
    const auto convert = [&] {
        if (run.empty()) return true;
        const char* charset = charsetOfEci(eci);
        const auto converted = charset ? fnd::text::toUtf8FromCharset(run, charset) : std::nullopt;
        if (!converted) return false;
        text += *converted;
        run.clear();
        return true;
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\\') {
            run += bytes[i];
        } else if (i + 1 < bytes.size() && bytes[i + 1] == '\\') {
            run += '\\';
            ++i;
        } else {
            const std::string_view digits = bytes.substr(i + 1, 6);
            if (digits.size() != 6 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
            if (!convert()) return std::nullopt;
            eci = std::stoi(std::string(digits));
            i += 6;
        }
    }
    if (!convert()) return std::nullopt;
    return text;
}

std::string YKQRDecoder::textOfByteMode(std::string_view bytes, const std::string& decoderReading) {
    if (!isPlain(bytes)) return textOfUnmarkedBytes(bytes, decoderReading);
    // UTF-8 that puts CJK characters inside Latin words is most often a single-byte set's letters
    // whose bytes happen to pair up so: Polish "rzężący" in windows-1250 is also the UTF-8 of
    // "rz꿹cy". Chinese, Japanese or Korean in UTF-8 never reads cleanly in those sets.
    if (fnd::text::isAscii(bytes)) return decoderReading;
    const int inside = cjkInsideLatin(decoderReading);
    if (inside == 0) return decoderReading;
    Judged best = bestSingleByte(bytes, {}, fnd::text::toUtf8FromCharset(bytes, "ISO-8859-1").value_or(decoderReading));
    return best.plainer(inside) ? std::move(best.text) : decoderReading;
}

std::string YKQRDecoder::textOfUnmarkedBytes(std::string_view bytes, const std::string& decoderReading) {
    // The detector decides when it names a set of several-byte characters that the bytes are valid
    // in: it does so only on evidence, which a text of a sentence or more gives, or the escapes of
    // an ISO-2022 text. It reads the text's start only, every reading is checked over the whole.
    const std::string detected = fnd::text::detectCharset(detectorSample(bytes));
    const bool singleByte = !detected.empty() && !fnd::text::isMultiByteCharset(detected);
    // A set of several-byte characters has no reading of its own here: those are judged as CJK.
    const SetReading mine = detected == "WINDOWS-1250" || detected == "ISO-8859-2"
                                ? centralEuropeanSet(bytes, detected)
                                : SetReading{detected, singleByte ? fnd::text::toUtf8FromCharset(bytes, detected) : std::nullopt};
    const std::string latin = fnd::text::toUtf8FromCharset(bytes, "ISO-8859-1").value_or(decoderReading);
    // A CJK reading that puts its characters inside Latin words is the letters of a single-byte
    // set read two bytes at a time; it stands only where no single-byte reading is plainer.
    const auto plausibleCjk = [&](const std::string& text) {
        const int inside = cjkInsideLatin(text);
        if (inside == 0) return text;
        Judged best = bestSingleByte(bytes, mine, latin);
        return best.plainer(inside) ? std::move(best.text) : text;
    };
    if (fnd::text::isMultiByteCharset(detected))
        if (auto text = fnd::text::toUtf8FromCharset(bytes, detected)) return plausibleCjk(*text);
    const std::string& ownSet = mine.set;
    const std::optional<std::string>& own = mine.text;
    const int ownFlaws = own ? misreadWords(*own) : 0;
    // Thai takes the bytes of half-width katakana and of GB2312's pairs: on a text of a sentence
    // its reading counts over both when the detector names it and it is Thai typed as Thai is. A
    // few Chinese characters often read as such Thai too ("骋" is "ณา"), and stay Chinese.
    if (own && detected == "TIS-620" && bytes.size() >= kThaiSentenceBytes && ownFlaws == 0) return *own;
    // A text of a few characters: the decoder's own guess is Shift_JIS or Latin-1 (byte mode's
    // default); GB18030 is what our users' Chinese generators write.
    const auto japanese = decoderReading != latin ? fnd::text::toUtf8FromCharset(bytes, "CP932") : std::nullopt;
    const auto chinese = fnd::text::toUtf8FromCharset(bytes, "GB18030");
    const GbPairs gb = chinese ? gbPairs(bytes) : GbPairs{false};
    // Where the Chinese reading is valid too, its characters decide: at least as many common as
    // rare ones make it Chinese, more rare ones make it another set's bytes ("Привет" is 橡桠弪).
    const bool commonChinese = gb.structured && gb.rare <= gb.common;
    if (japanese && (!commonChinese || hasVoicedHalfWidthKana(bytes))) return plausibleCjk(*japanese);
    if (commonChinese) return plausibleCjk(*chinese);
    // No reading with a C1 control is shown where another single-byte set reads the bytes without
    // one: the detector's answers outside the Central European pair ("Šedlbauerová" as ISO-8859-3)
    // have the same flaw as Latin-1's.
    const auto withoutControls = [&](const std::string& text) {
        if (!hasC1Control(text)) return text;
        Judged best = bestSingleByte(bytes, mine, latin);
        return std::get<0>(best.against) ? text : std::move(best.text);
    };
    // The detector's single-byte answers are a guess on a few bytes; one counts when its reading
    // has fewer misread words than Latin-1's (Cyrillic and Greek words read in Latin-1 are runs of
    // accented letters, CP1250's Polish letters Latin-1 symbols and controls). Where both have as
    // few, Latin-1's reading stands unless it is the worse by the text's own letters, and the set
    // named is the one the text's language is written in: "Şişli" read in Latin-1 is "Þiþli",
    // with þ where Icelandic never writes it, and "abandık" is "abandýk", whose ý and k no Latin-1
    // word runs after "nd"; while "Guðmundur", which the detector takes for ISO-8859-9, is
    // Icelandic as it stands.
    const int latinFlaws = misreadWords(latin);
    if (own && ownFlaws < latinFlaws) return withoutControls(*own);
    if (own && ownFlaws == latinFlaws && namesItsLanguagesSet(ownSet, bytes) && !hasC1Control(*own)) {
        const int ownUnwritten = unwrittenWords(*own, ownSet), latinUnwritten = unwrittenWords(latin, "ISO-8859-1");
        if (ownUnwritten < latinUnwritten) return *own;
        if (ownUnwritten == latinUnwritten && (quadgramsOf(ownSet) || ownSet == "WINDOWS-1258")) {
            const int ownUnseen = unseenWords(*own, ownSet), latinUnseen = unseenWords(latin, "ISO-8859-1");
            if (ownUnseen < latinUnseen) return *own;
            // A stray Latin-1 word is no evidence for Turkish's sets: their ı is ý in Latin-1 and
            // in windows-1250 alike, and Czech's and Slovak's words read the same in both.
            const bool turkish = ownSet == "ISO-8859-9" || ownSet == "WINDOWS-1254";
            if (ownUnseen == latinUnseen && !turkish && strayWords(latin, "ISO-8859-1") > strayWords(*own, ownSet)) return *own;
        }
    }
    // Latin text that is also GBK of the rarer or user-defined pairs ("üß" is the pair FC DF) or
    // rare GB2312 pairs ("öß" is 鲞): the detector then names the single-byte set its letters fit.
    if (singleByte || (gb.structured && latinFlaws == 0) || !chinese) return withoutControls(latin);
    return plausibleCjk(*chinese);
}

bool YKQRDecoder::decodeImage(const dev::PixelBuffer& image, const ui::Rect& subset) {
    const auto text = read(image, subset);
    if (delegate_.expired()) return text.has_value();
    fnd::DispatchQueue::main()->async([self = shared_from_this(), delegate = delegate_, text] {
        auto d = delegate.lock();
        if (!d) return;
        if (text)
            d->decoderDidDecodeImage(*self, *text);
        else
            d->decoderFailedToDecodeImage(*self, "no QR code");
    });
    return text.has_value();
}
