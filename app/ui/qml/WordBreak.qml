pragma Singleton
import QtQuick

// Where a word may break over two lines in a box too narrow for it on one: between words, between
// two ideographs, or between syllables as the Latin languages of the app split them (a single
// consonant goes with the vowel after it, a cluster gives its last consonant to the next
// syllable, a pair read as one sound stays whole). Each side keeps at least two letters.
//
// Its functions carry no type annotations: the 6.4 qmllint crashes on more than one typed
// function in a singleton.
QtObject {
    id: wordBreak

    readonly property string vowels: "aeiouyàáâäæèéêëìíîïòóôöœùúûü"
    readonly property var pairs: ["ch", "ck", "ph", "th", "sh", "gn", "qu"]

    function isVowel(c) {
        return wordBreak.vowels.indexOf(c.toLowerCase()) >= 0;
    }
    function isLetter(c) {
        return c.toLowerCase() !== c.toUpperCase();
    }
    function isIdeograph(c) {
        const u = c.charCodeAt(0);
        return (u >= 0x3040 && u <= 0x30ff) || (u >= 0x3400 && u <= 0x9fff) || (u >= 0xf900 && u <= 0xfaff);
    }

    // The places (indexes into `text`) before which a line may start, each with whether the first
    // line then ends with a hyphen.
    function places(text) {
        const out = [];
        for (let i = 1; i < text.length; ++i) {
            if (text[i - 1] === " ") {
                out.push({ at: i, hyphen: false });
                continue;
            }
            if (wordBreak.isIdeograph(text[i - 1]) && wordBreak.isIdeograph(text[i])) {
                out.push({ at: i, hyphen: false });
                continue;
            }
            if (i < 2 || i > text.length - 2 || !wordBreak.isLetter(text[i - 1]) || !wordBreak.isLetter(text[i]))
                continue;
            // A syllable starts at i if a vowel follows the consonants from i on and a vowel comes
            // before them.
            if (wordBreak.isVowel(text[i]))
                continue;
            let end = i;
            while (end < text.length && wordBreak.isLetter(text[end]) && !wordBreak.isVowel(text[end]))
                ++end;
            if (end >= text.length || !wordBreak.isLetter(text[end]) || !wordBreak.isVowel(text[end]))
                continue;
            let start = i;
            while (start > 0 && wordBreak.isLetter(text[start - 1]) && !wordBreak.isVowel(text[start - 1]))
                --start;
            if (start === 0 || !wordBreak.isVowel(text[start - 1]))
                continue;
            // The consonants start..end-1 lie between two vowels: the next syllable takes the last
            // of them, or the last pair read as one sound.
            let first = end - 1;
            if (end - start >= 2 && wordBreak.pairs.indexOf(text.substring(end - 2, end).toLowerCase()) >= 0)
                first = end - 2;
            if (end - start >= 3 && text.substring(end - 3, end).toLowerCase() === "sch")
                first = end - 3;
            if (i === first)
                out.push({ at: i, hyphen: true });
        }
        return out;
    }

    // The text in at most two lines (joined by a line break) that is narrowest, measured by
    // `width(piece)`: itself on one line, or split at the place that evens the two lines out best.
    function twoLines(text, width) {
        let best = { text: text, width: width(text), lines: 1 };
        const all = wordBreak.places(text);
        for (let k = 0; k < all.length; ++k) {
            const p = all[k];
            const head = text.substring(0, p.at).trim() + (p.hyphen ? "-" : "");
            const tail = text.substring(p.at);
            const w = Math.max(width(head), width(tail));
            if (w < best.width)
                best = { text: head + "\n" + tail, width: w, lines: 2 };
        }
        return best;
    }
}
