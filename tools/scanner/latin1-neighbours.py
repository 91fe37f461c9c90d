#!/usr/bin/env python3
"""Writes Classes/Scanner/YKLatin1Neighbours.h from the word lists installed on this machine:
   tools/scanner/latin1-neighbours.py > Classes/Scanner/YKLatin1Neighbours.h
Latin-1's tables come from the word list or hunspell dictionary of every language written in
Latin-1 that Debian has one for (LATIN1_LANGUAGES below: English, Afrikaans,
Albanian, Aragonese, Basque, Breton, Catalan, Danish, Dutch, Faroese, French, Galician, German,
Icelandic, Indonesian, Irish, Italian, Manx, Norwegian, Occitan, Portuguese, Scottish Gaelic,
Spanish, Swahili, Swedish and Tagalog), Icelandic's forms spelt out by unmunch (all of them for
the words with ð or þ, three letters at a time), with the Vietnamese words (hunspell-vi) that
windows-1258 writes in the bytes Latin-1 reads alike. Words windows-1252 writes with its letters
beyond Latin-1 (French "cœur") count for it. The Central European tables come from wpolish and
hunspell-{pl,cs,sk,hu,sl,hr,bs,ro}, Turkish's from hunspell-tr. A missing list stops it."""
import collections
import subprocess
import sys

D, H = '/usr/share/dict/', '/usr/share/hunspell/'
# Latin-1's languages, each with its word lists (UTF-8 but where named) and hunspell dictionaries.
LATIN1_LANGUAGES = [
    ('English', ['american-english', 'british-english', 'canadian-english'], ['en_GB']),
    ('Portuguese', ['brazilian', 'portuguese'], ['pt_BR', 'pt_PT']),
    ('Catalan', ['catalan'], ['ca']),
    ('Danish', ['danish'], ['da_DK']),
    ('Dutch', ['dutch'], ['nl']),
    ('Faroese', ['faroese'], ['fo']),
    ('French', ['french'], ['fr']),
    ('Galician', ['galician-minimos'], ['gl_ES']),
    ('Scottish Gaelic', ['gaelic'], ['gd_GB']),
    ('Irish', ['irish'], ['ga_IE']),
    ('Italian', ['italian'], ['it_IT']),
    ('German', ['ngerman', 'ogerman', 'swiss'], ['de_DE']),
    ('Spanish', ['spanish'], ['es_ES']),
    ('Norwegian', [('bokmaal', 'latin-1'), ('nynorsk', 'latin-1')], ['nb_NO', 'nn_NO']),
    ('Swedish', [('swedish', 'latin-1')], ['sv_SE']),
    ('Manx', [('manx', 'latin-1')], ['gv_GB']),
    ('Icelandic', [], ['is_IS']),
    ('Afrikaans', [], ['af_ZA']),
    ('Aragonese', [], ['an_ES']),
    ('Breton', [], ['br_FR']),
    ('Basque', [], ['eu']),
    ('Indonesian', [], ['id_ID']),
    ('Occitan', [], ['oc_FR']),
    ('Swahili', [], ['sw_TZ']),
    ('Albanian', [], ['sq_AL']),
    ('Tagalog', [], ['tl']),
    ('Vietnamese', [], []),
]
CENTRAL_EUROPEAN_HUNSPELL = 'pl_PL cs_CZ sk_SK hu_HU sl_SI hr_HR bs_BA ro_RO'.split()


def lines(path, encoding):
    with open(path, encoding=encoding, errors='ignore') as f:
        return f.read().lstrip('\ufeff').split('\n')


def hunspell_encoding(name):
    with open(H + name + '.aff', 'rb') as f:
        for line in f.read().split(b'\n')[:100]:
            line = line.lstrip(b'\xef\xbb\xbf').strip()
            if line.startswith(b'SET '):
                return line[4:].decode().replace('ISO8859', 'ISO-8859').strip()
    return 'ISO-8859-1'


def stems(name):
    return [w.split('/')[0].split('\t')[0].strip() for w in lines(H + name + '.dic', hunspell_encoding(name))[1:]]


def small(c):  # as the scanner lowers Latin-1's capitals (and windows-1252's Œ Š Ž Ÿ)
    o = ord(c)
    if 'A' <= c <= 'Z' or (0xC0 <= o <= 0xDE and o != 0xD7):
        return chr(o + 0x20)
    return {'Œ': 'œ', 'Š': 'š', 'Ž': 'ž', 'Ÿ': 'ÿ'}.get(c, c)


def turkish_small(c):
    return {'Ğ': 'ğ', 'Ş': 'ş', 'İ': 'i'}.get(c, small(c))


def central_european_small(c):  # as the scanner lowers the letters of windows-1250 and ISO-8859-2
    o = ord(c)
    if 0x100 <= o <= 0x17F:
        odd_capitals = 0x139 <= o <= 0x148 or 0x179 <= o <= 0x17E
        return chr(o + 1) if (o % 2 == 1) == odd_capitals else c
    return small(c) if o < 0x100 else c


WINDOWS_1252 = 'ŒœŠšŽžŸ'


def language_words(name, lists, dictionaries):
    words = []
    for entry in lists:
        list_name, encoding = entry if isinstance(entry, tuple) else (entry, 'utf-8')
        words += lines(D + list_name, encoding)
    for dictionary in dictionaries:
        words += stems(dictionary)
    if name == 'Icelandic':
        unmunched = subprocess.run(['unmunch', H + 'is_IS.dic', H + 'is_IS.aff'], capture_output=True, check=True).stdout
        words += [w.split('/')[0].split('\t')[0] for w in unmunched.decode('utf-8', 'ignore').split('\n')]
    if name == 'Vietnamese':
        for w in stems('vi_VN'):
            try:
                if w and any(ord(c) >= 0x80 for c in w) and w.encode('cp1258').decode('latin-1') == w:
                    words.append(w)
            except UnicodeError:
                pass
    return sorted({w.strip() for w in words if w.strip() and all(ord(c) < 0x100 or c in WINDOWS_1252 for c in w.strip())})


words_of = {name: language_words(name, lists, dictionaries) for name, lists, dictionaries in LATIN1_LANGUAGES}
words = sorted(set().union(*words_of.values()))


def letter(c):
    return c.isalpha() and (ord(c) < 0x100 or c in WINDOWS_1252) and c not in 'ªºµ'


around = set()
for w in words:
    for i, c in enumerate(w):
        if ord(c) >= 0x80 and letter(c):
            before = small(w[i - 1]) if i > 0 and letter(w[i - 1]) else ' '
            after = small(w[i + 1]) if i + 1 < len(w) and letter(w[i + 1]) else ' '
            around.add(before + small(c) + after)
by_letter = collections.defaultdict(list)
for t in sorted(around):
    by_letter[t[1]].append(t[0] + t[2])

# Every three letters in a row of the words that hold ð or þ, which only Icelandic and Faroese write
# (and the odd name of theirs in another list)
nordic = set()
for w in words:
    if not any(c in 'ðþÐÞ' for c in w):
        continue
    for part in ''.join(c if letter(c) else ' ' for c in w).split():
        p = ' ' + ''.join(map(small, part)) + ' '
        nordic.update(p[i:i + 3] for i in range(len(p) - 2))
nordic = ''.join(sorted(nordic))

turkish_words = stems('tr_TR')
turkish = set()
for w in turkish_words:
    for part in ''.join(c if c.isalpha() else ' ' for c in w).split():
        p = ' ' + ''.join(map(turkish_small, part)) + ' '
        turkish.update(p[i:i + 3] for i in range(len(p) - 2))
turkish = ''.join(sorted(turkish))


def quadgrams(words, lower, encoding, contested):
    """Every four letters in a row (a space for a word's start or end) holding one of the contested
    letters, of the words that hold one, each as its four bytes in the set."""
    grams = set()
    for w in words:
        if not any(lower(c) in contested for c in w):
            continue
        for part in ''.join(c if c.isalpha() else ' ' for c in w).split():
            p = ' ' + ''.join(map(lower, part)) + ' '
            for i in range(len(p) - 3):
                g = p[i:i + 4]
                if any(c in contested for c in g):
                    try:
                        grams.add(g.encode(encoding))
                    except UnicodeError:
                        pass
    return sorted(g for g in grams if len(g) == 4)


# The small letters that a Central European or Turkish set's byte reads as another letter in Latin-1.
LATIN1_CONTESTED = set('àãåæèêìïðñòõøùûþý')
CENTRAL_EUROPEAN_CONTESTED = set('ŕăĺćčęěďđńňőřůűţ')
TURKISH_CONTESTED = set('ğış')
central_european_words = lines(D + 'polish', 'utf-8')
for name in CENTRAL_EUROPEAN_HUNSPELL:
    central_european_words += stems(name)
latin1_quads = quadgrams(words, small, 'latin-1', LATIN1_CONTESTED)
central_european_quads = quadgrams(central_european_words, central_european_small, 'cp1250', CENTRAL_EUROPEAN_CONTESTED)
turkish_quads = quadgrams(turkish_words, turkish_small, 'cp1254', TURKISH_CONTESTED)

# Which of Latin-1's languages write each of its runs, a bit each in LATIN1_LANGUAGES' order: every
# three letters in a row (a space for a word's start or end) of all their words, in windows-1252's
# bytes (which are Latin-1's for every letter of Latin-1), and the four-letter runs above.
trigram_languages = collections.defaultdict(int)
quadgram_languages = collections.defaultdict(int)
for bit, (name, _, _) in enumerate(LATIN1_LANGUAGES):
    for w in words_of[name]:
        for part in ''.join(c if letter(c) else ' ' for c in w).split():
            p = ' ' + ''.join(map(small, part)) + ' '
            for i in range(len(p) - 2):
                trigram_languages[p[i:i + 3].encode('cp1252')] |= 1 << bit
    for g in quadgrams(words_of[name], small, 'latin-1', LATIN1_CONTESTED):
        quadgram_languages[g] |= 1 << bit
assert len(LATIN1_LANGUAGES) <= 32 and sorted(quadgram_languages) == latin1_quads


def write_numbers(out, name, numbers, comment):
    out.write('\n' + comment + 'inline constexpr std::uint32_t %s[] = {\n' % name)
    packed = ['0x%08X' % n for n in numbers]
    out.write('\n'.join('    ' + ', '.join(packed[i:i + 9]) + ',' for i in range(0, len(packed), 9)) + '\n};\n')


def write_quads(out, name, quads, comment):
    write_numbers(out, name, [int.from_bytes(g, 'big') for g in quads], comment)

out = sys.stdout
out.write('// Generated by tools/scanner/latin1-neighbours.py; do not edit.\n#pragma once\n\n#include <cstdint>\n#include <string_view>\n\n')
out.write("// Each small letter above ASCII that Latin-1's languages write, with every pair of letters\n"
          "// they write before and after it (a space for a word's start or end), pair after pair.\n")
out.write('struct Latin1Neighbours {\n    char32_t letter;\n    std::u32string_view around;\n};\n\n')
out.write('inline constexpr Latin1Neighbours kLatin1Neighbours[] = {\n')
for c in sorted(by_letter):
    pairs = ''.join(by_letter[c]).replace('\\', '\\\\').replace('"', '\\"')
    chunks = [pairs[i:i + 88] for i in range(0, len(pairs), 88)]
    out.write("    {U'%s',\n" % c)
    for j, chunk in enumerate(chunks):
        out.write('     U"%s"%s\n' % (chunk, '},' if j == len(chunks) - 1 else ''))
out.write('};\n')
out.write("\n// Every three letters in a row of the Latin-1 words that hold ð or þ (a space for a word's start\n"
          "// or end), small, one after another in order.\ninline constexpr std::u32string_view kEthThornTrigrams =\n")
out.write('\n'.join('    U"%s"' % nordic[i:i + 90] for i in range(0, len(nordic), 90)) + ';\n')
out.write("\n// Every three letters in a row that Turkish writes (a space for a word's start or end), small,\n"
          "// one after another in order.\ninline constexpr std::u32string_view kTurkishTrigrams =\n")
out.write('\n'.join('    U"%s"' % turkish[i:i + 90] for i in range(0, len(turkish), 90)) + ';\n')
write_quads(out, 'kLatin1Quadgrams', latin1_quads,
            "// Every four letters in a row of Latin-1's words that hold one of à ã å æ è ê ì ï ð ñ ò õ ø ù û þ ý,\n"
            "// the letters whose bytes the Central European and Turkish sets read as others (a space for a\n"
            "// word's start or end), small, each its four Latin-1 bytes as one number, first byte highest,\n"
            "// in order.\n")
write_quads(out, 'kCentralEuropeanQuadgrams', central_european_quads,
            "// Every four letters in a row of the Central European words that hold one of ŕ ă ĺ ć č ę ě ď đ ń ň\n"
            "// ő ř ů ű ţ, the letters whose bytes Latin-1 reads as others, small, each its four windows-1250\n"
            "// bytes as one number, in order.\n")
write_quads(out, 'kTurkishQuadgrams', turkish_quads,
            "// Every four letters in a row of the Turkish words that hold ğ, ı or ş, small, each its four\n"
            "// windows-1254 bytes as one number, in order.\n")
trigrams = sorted(trigram_languages)
write_numbers(out, 'kLatin1Trigrams', [int.from_bytes(g, 'big') for g in trigrams],
              "// Every three letters in a row of the words of Latin-1's languages (a space for a word's start or\n"
              "// end), small, each its three windows-1252 bytes as one number, first byte highest, in order.\n")
write_numbers(out, 'kLatin1TrigramLanguages', [trigram_languages[g] for g in trigrams],
              "// The languages that write each of kLatin1Trigrams, a bit each (English, Portuguese, Catalan,\n"
              "// Danish, Dutch, Faroese, French, Galician, Scottish Gaelic, Irish, Italian, German, Spanish,\n"
              "// Norwegian, Swedish, Manx, Icelandic, Afrikaans, Aragonese, Breton, Basque, Indonesian,\n"
              "// Occitan, Swahili, Albanian, Tagalog and Vietnamese, lowest first).\n")
write_numbers(out, 'kLatin1QuadgramLanguages', [quadgram_languages[g] for g in latin1_quads],
              "// The languages that write each of kLatin1Quadgrams, a bit each as for the three-letter runs.\n")
