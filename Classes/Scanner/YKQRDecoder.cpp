#include "Scanner/YKQRDecoder.h"

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cmath>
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

// How many words of a single-byte reading look like another set's bytes read in this one: a word
// (what lies between ASCII spaces, digits and punctuation) with a control character (C1), with a
// symbol between two letters ("Za¿ó³æ"), with letters of two scripts ("cafй"), made of more
// symbols than letters ("±±¾©"), of two or more Latin letters none of them ASCII ("Ïðèâåò", the
// Latin-1 reading of a Cyrillic or Greek word), with a combining mark left on a letter that takes
// none (windows-1258 writes Vietnamese's tones as marks after the vowel, which the converter
// joins with it; on a consonant it stays: "luned́"), or with Thai letters out of their order.
int misreadWords(std::string_view utf8) {
    int flaws = 0;
    const std::vector<char32_t> text = fnd::text::codePoints(utf8);
    const auto asciiOther = [](char32_t c) { return c < 0x80 && scriptOf(c) == Script::None; };
    for (std::size_t i = 0; i < text.size();) {
        if (asciiOther(text[i])) {
            ++i;
            continue;
        }
        int letters = 0, asciiLetters = 0, symbols = 0, symbolsSinceLetter = 0;
        bool control = false, symbolBetween = false, twoScripts = false, strayMark = false, thaiOrder = true;
        Script script = Script::None;
        char32_t before = 0;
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
            symbolBetween |= letters > 0 && symbolsSinceLetter > 0;
            symbolsSinceLetter = 0;
            twoScripts |= script != Script::None && s != script;
            script = s;
            ++letters;
            asciiLetters += text[i] < 0x80;
        }
        if (scriptOf(before) == Script::Thai) thaiOrder &= thaiFollows(before, 0);
        flaws += control || symbolBetween || twoScripts || strayMark || !thaiOrder || (symbols > letters && symbols > 1) ||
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

// The languages written in Latin-1. Icelandic writes no c, q or z, its loanwords spelt anew, so
// that þ or ö beside one is another set's letter (Turkish "Özdoðan", "Þaziye"); Faroese keeps a
// loanword's c, w and z ("cricketliði").
constexpr Alphabet kLatin1Languages[] = {
    {U"áéíóúýðþæöÁÉÍÓÚÝÐÞÆÖ", "cqz"},                       // Icelandic
    {U"áéíóúýðæøÁÉÍÓÚÝÐÆØ", "q"},                           // Faroese
    {U"æøåéêèôòóüäöçÆØÅÉÊÈÔÒÓÜÄÖÇ"},                        // Danish, Norwegian
    {U"åäöéüÅÄÖÉÜ"},                                         // Swedish, Finnish
    {U"äöüßéÄÖÜÉ"},                                          // German
    {U"àâæçéèêëîïôùûüÿÀÂÆÇÉÈÊËÎÏÔÙÛÜ"},                      // French
    {U"áéíóúñüÁÉÍÓÚÑÜ"},                                     // Spanish, Galician
    {U"áâãàçéêíóôõúüÁÂÃÀÇÉÊÍÓÔÕÚÜ"},                         // Portuguese
    {U"àèéìíòóùúîÀÈÉÌÍÒÓÙÚÎ"},                               // Italian
    {U"àçèéíïòóúüÀÇÈÉÍÏÒÓÚÜ"},                               // Catalan
    {U"áéíóúàèëïöüêôâûäçñîÁÉÍÓÚÀÈËÏÖÜÊÔÂÛÄÇÑÎ"},             // Dutch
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
    if (charset == "ISO-8859-1") return kLatin1Languages;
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

// The letters that Latin-1's languages write before and after each of its small letters above
// ASCII (a space for the start or end of a word): every pair that their dictionaries hold (Danish,
// Norwegian, Swedish, Faroese, Icelandic, German, Dutch, French, Catalan, Spanish, Portuguese and
// Italian). Other sets' letters read in Latin-1 make pairs that none of them writes: Polish
// "Kamieñsk" (ñ before s), Czech "Dìkuji" (ì inside a word), Hungarian "Árvíztûrõ" (õ but before
// e), Turkish "Þiþli" (þ before l), Vietnamese "Tiêìng".
struct LetterPairs {
    char32_t letter;
    std::u32string_view before, after;
};
constexpr LetterPairs kLatin1Pairs[] = {
    {U'ß', U"aeiouäöü", U" abcdefghijklmnoprstuvwz"},
    {U'à', U" abcdefghijklmnoprstuvwxyzç", U" bcdefghilmnopqrstuvxz"},
    {U'á', U" abcdefghijklmnoprstuvwxyzáçíðñóýþ", U" abcdefghijklmnopqrstuvxyzáæçíðñóöøúýþ"},
    {U'â', U" bcdefghijklmnoprstuvwxyzçé", U" bcfghilmnpqstv"},
    {U'ã', U" abcdefghijlmnoprstuvxyzç", U" eimosz"},
    {U'ä', U" abcdefghijklmnoprstuvwyz", U" abcdefghijklmnopqrstuvxzß"},
    {U'å', U" abdefghijklmnoprstuvwxyåéø", U" abcdefghijklmnoprstuvxyzåæöø"},
    {U'æ', U" abcdefghijklmnoprstuvwxyáåæíðóýþ", U" abcdefghijklmnoprstuvxæíðúþ"},
    {U'ç', U" aceilnoprsuáéíú", U" aegijmosuàáâãòóôõúû"},
    {U'è', U" abcdfghijklmnoprstuvwxyzéïü", U" abcdefghijlmnopqrstuvxz"},
    {U'é', U" abcdefghijklmnoprstuvwxyzéíïñóüþ", U" abcdefghijklmnopqrstuvwxyzâåçèéíîðñüþ"},
    {U'ê', U" abcdefghijlmnoprstuvxzü", U" abcdegiklmnpqrstuvxz"},
    {U'ë', U"adeiou", U" bcdefgijlmnpqrstuvwxyz"},
    {U'ì', U"bcdeghlmnoprstuvz", U" "},
    {U'í', U" abcdefghijklmnoprstuvwxyzáæéðñóúüýþ", U" abcdefghijklmnopqrstuvxyzáæçéðñóöøúþ"},
    {U'î', U" abcdefghlmnoprstuvéú", U" clmnst"},
    {U'ï', U" aeiou", U" abcdefghjklmnoqrstuvxzèé"},
    {U'ð', U" abefgimnopruvyáæéíóöøúý", U" abdefghijklmnoprstuvyáæíóöøúýþ"},
    {U'ñ', U" aeiosuáéíú", U"aeiouáéíó"},
    {U'ò', U" abcdefghijklmnoprstuvxyzç", U" abcdefghiklmnpqrstvxz"},
    {U'ó', U" abcdefghijklmnoprstuvwxyzáçíðñóúýþ", U" abcdefghijklmnopqrstuvxyzáæéíðóöøúþ"},
    {U'ô', U" abcdefghijlmnprstvxzç", U" bcdefilmnopqrstuv"},
    {U'õ', U"bcdefghijlmnoprstuvxzç", U"e"},
    {U'ö', U" abdefghijklmnoprstuvwxyzáåíðóöýþ", U" abcdefghijklmnoprstuvwxzßðöþ"},
    {U'ø', U" abcdefghijklmnoprstuvwxyáåíðóøý", U" abcdefghijklmnoprstuvwyåðø"},
    {U'ù', U"bginost", U" "},
    {U'ú', U" abcdefghijklmnopqrstuvxyzáæçíðóúýþ", U" abcdefghijklmnopqrstuvwxzçíîðñóúþ"},
    {U'û', U"bcdefhklmnopqrstvwç", U" bcelmnrst"},
    {U'ü', U" abdefghijklmnopqrstuwyzé", U" abcdefghijklmnpqrstvyßèéêí"},
    {U'ý', U" abdfghjklmnprstuvxáðþ", U" abdefghijklmnoprstuvyáæíðóöøúþ"},
    {U'þ', U" abdefgiklmnoprstuxyáæéíðóöúý", U" aefgijmortuvyáæéíóöúý"},
};

// Whether Latin-1's languages write a small letter above ASCII between those two neighbours at
// once: each pair may be theirs while the three together are no word's ("kabalaðý" is Turkish's ğ
// and ı read as ð and ý, "Donaèan" Slovene's č read as è).
bool writesAround(char32_t letter, char32_t before, char32_t after) {
    for (const Latin1Neighbours& n : kLatin1Neighbours) {
        if (n.letter != letter) continue;
        for (std::size_t i = 0; i + 1 < n.around.size(); i += 2)
            if (n.around[i] == before && n.around[i + 1] == after) return true;
        return false;
    }
    return true;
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

char32_t latin1Lower(char32_t c) {
    return fnd::text::inRange(c, 'A', 'Z') || (fnd::text::inRange(c, 0xC0, 0xDE) && c != 0xD7) ? c + 0x20 : c;
}

// Whether Turkish writes a word holding ğ, ı or ş, three letters at a time: Czech's and Slovak's ý
// read in ISO-8859-9 is ı among letters Turkish never puts together ("Chıle", "pridlhı").
bool turkishWrites(const std::vector<char32_t>& word) {
    return writesEveryRun(kTurkishTrigrams, U"ğışİĞŞ", word, [](char32_t c) -> char32_t {
        if (c == U'Ğ' || c == U'Ş') return c + 1;
        return c == U'İ' ? U'i' : latin1Lower(c);
    });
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
    const auto pairsOf = [](char32_t c) -> const LetterPairs* {
        for (const LetterPairs& p : kLatin1Pairs)
            if (p.letter == c) return &p;
        return nullptr;
    };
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
            const LetterPairs* pairs = pairsOf(lower(c));
            if (!pairs || pairs->before.find(before) == std::u32string_view::npos || pairs->after.find(after) == std::u32string_view::npos)
                return false;
            // Czech's and Slovak's ý between consonants ("hýl", "Sýba") is Turkish's ı there in
            // ISO-8859-9, and Turkish writes those three letters too: there they are no evidence.
            static constexpr std::u32string_view kConsonants = U"bcdfghjklmnpqrstvwxz";
            const bool betweenConsonants =
                kConsonants.find(before) != std::u32string_view::npos && kConsonants.find(after) != std::u32string_view::npos;
            if (!(lower(c) == U'ý' && betweenConsonants) && !writesAround(lower(c), before, after)) return false;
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
            words += !written || (charset == "ISO-8859-1" && (!latin1WritesItsPairs(word) || !ethThornWrites(word))) ||
                     (languages.data() == std::data(kTurkishLanguages) && !turkishWrites(word));
        }
        word.clear();
    }
    return words;
}

bool hasC1Control(std::string_view utf8) {
    const std::vector<char32_t> text = fnd::text::codePoints(utf8);
    return std::any_of(text.begin(), text.end(), [](char32_t c) { return fnd::text::inRange(c, 0x80, 0x9F); });
}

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
    // Seven-bit text is ASCII unless its escapes switch to a set (ISO-2022-JP and its kind).
    if (fnd::text::isAscii(raw) ? raw.find('\x1b') == std::string_view::npos : fnd::text::isValidUtf8(raw)) return result.text();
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

std::string YKQRDecoder::textOfUnmarkedBytes(std::string_view bytes, const std::string& decoderReading) {
    // The detector decides when it names a set of several-byte characters that the bytes are valid
    // in: it does so only on evidence, which a text of a sentence or more gives, or the escapes of
    // an ISO-2022 text. It reads the text's start only, every reading is checked over the whole.
    const std::string detected = fnd::text::detectCharset(detectorSample(bytes));
    if (fnd::text::isMultiByteCharset(detected))
        if (auto text = fnd::text::toUtf8FromCharset(bytes, detected)) return *text;
    const bool singleByte = !detected.empty() && !fnd::text::isMultiByteCharset(detected);
    const auto [ownSet, own] = [&]() -> SetReading {
        if (detected == "WINDOWS-1250" || detected == "ISO-8859-2") return centralEuropeanSet(bytes, detected);
        return {detected, singleByte ? fnd::text::toUtf8FromCharset(bytes, detected) : std::nullopt};
    }();
    const int ownFlaws = own ? misreadWords(*own) : 0;
    // Thai takes the bytes of half-width katakana and of GB2312's pairs: on a text of a sentence
    // its reading counts over both when the detector names it and it is Thai typed as Thai is. A
    // few Chinese characters often read as such Thai too ("骋" is "ณา"), and stay Chinese.
    if (own && detected == "TIS-620" && bytes.size() >= kThaiSentenceBytes && ownFlaws == 0) return *own;
    // A text of a few characters: the decoder's own guess is Shift_JIS or Latin-1 (byte mode's
    // default); GB18030 is what our users' Chinese generators write.
    const std::string latin = fnd::text::toUtf8FromCharset(bytes, "ISO-8859-1").value_or(decoderReading);
    const auto japanese = decoderReading != latin ? fnd::text::toUtf8FromCharset(bytes, "CP932") : std::nullopt;
    const auto chinese = fnd::text::toUtf8FromCharset(bytes, "GB18030");
    const GbPairs gb = chinese ? gbPairs(bytes) : GbPairs{false};
    // Where the Chinese reading is valid too, its characters decide: at least as many common as
    // rare ones make it Chinese, more rare ones make it another set's bytes ("Привет" is 橡桠弪).
    const bool commonChinese = gb.structured && gb.rare <= gb.common;
    if (japanese && (!commonChinese || hasVoicedHalfWidthKana(bytes))) return *japanese;
    if (commonChinese) return *chinese;
    // The detector's single-byte answers are a guess on a few bytes; one counts when its reading
    // has fewer misread words than Latin-1's (Cyrillic and Greek words read in Latin-1 are runs of
    // accented letters, CP1250's Polish letters Latin-1 symbols and controls). Where both have as
    // few, Latin-1's reading stands unless it is the worse by the text's own letters, and the set
    // named is the one the text's language is written in: "Şişli" read in Latin-1 is "Þiþli",
    // with þ where Icelandic never writes it, while "Guðmundur", which the detector takes for
    // ISO-8859-9, is Icelandic as it stands.
    const int latinFlaws = misreadWords(latin);
    if (own && ownFlaws < latinFlaws) return *own;
    if (own && ownFlaws == latinFlaws && namesItsLanguagesSet(ownSet, bytes) && !hasC1Control(*own) &&
        unwrittenWords(*own, ownSet) < unwrittenWords(latin, "ISO-8859-1"))
        return *own;
    // Latin text that is also GBK of the rarer or user-defined pairs ("üß" is the pair FC DF) or
    // rare GB2312 pairs ("öß" is 鲞): the detector then names the single-byte set its letters fit.
    if (singleByte || (gb.structured && latinFlaws == 0)) return latin;
    return chinese.value_or(latin);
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
