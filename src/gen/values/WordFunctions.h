#pragma once
// Word lists and text functions: the splitters with which command,
// question, message and pattern texts are read word by word, the joiner,
// the text normaliser for file names and search words, and small text
// services. Texts a member changes are passed by reference.
#include "platform/base/text/Text.h"
#include "src/gen/values/CharacterSets.h"
#include "vlkGen/GenericEnums.h"

namespace vlkGen {

using platform::Long;
using platform::Text;
using platform::TextView;

// The first blank-separated word. pString is trimmed of blanks (and stored
// back) on every call; with pTruncate the word and its separator are cut
// off. With pWithArgument a quote inside the first word takes the word
// through the closing quote, and a word enclosed in quotes loses them.
Text GetWord(Text& pString, bool pTruncate = true, bool pWithArgument = false);
// GetWord with the word in lower case; the rest keeps its case.
Text GetWordLCase(Text& pString, bool pTruncate = true, bool pWithArgument = false);
// The text before the first pDelimiter (which may be several characters);
// nothing is trimmed.
Text GetWordX(Text& pString, TextView pDelimiter = u" ", bool pTruncate = true, bool pWithArgument = false);
// The last blank-separated word (pString trimmed as by GetWord).
Text GetWordRev(Text& pString, bool pTruncate = true, bool pWithArgument = false);
// The text after the last pDelimiter.
Text GetWordXRev(Text& pString, TextView pDelimiter = u" ", bool pTruncate = true, bool pWithArgument = false);

// NoSpecialPattern: the words joined by the separator, which is put in only
// between two non-empty words. TradeMarkAndProductName: "Mark Product (Size)"
// with pSeperator carrying the third text.
Text ConCatWords(TextView pWord1, TextView pWord2, TextView pSeperator = u" ",
                 Long pSpecialPattern = NoSpecialPattern);

// The text normaliser: lower case, accented letters spelt in ASCII (unless
// aIgnoreLocalCharset), and the special or file-critical characters replaced
// as the low three bits of pSpecialChars say.
Text ConvertString(Text pString, Long pSpecialChars = LeaveAsIs);
// The same, also storing the result into pString; DoNotReplaceKeySigns acts
// as the flag aDoNotReplaceKeySigns.
Text ConvertLicenseString(Text& pString, Long pSpecialChars = LeaveAsIs, bool DoNotReplaceKeySigns = false);

// Puts blanks around each character of pChars, so that "(a|b)" splits into
// words: " ( a | b )".
void ExpandChars(Text& pa, TextView pChars = u"()|");
// Separates runs of number characters from other characters by a blank:
// "abc12x" becomes "abc 12 x".
void SpaceBetweenCharsAndNumbers(Text& pa);
// Cuts one trailing pChar off pString.
void TruncateTailingChar(Text& pString, TextView pChar = u",");

// One byte per character through the ANSI code page, and back.
platform::Bytes TXTBAfromUniCode(TextView pString);
// 9 for an array without elements.
Text UniCodefromTXTBA(const platform::Bytes& pBA, bool pTruncateAtNULL = true);

// pLength random characters (codes 0 to 255), digits only, or characters of
// the Base64 alphabet when printable. 5 for a negative length.
Text RNDStr(Long pLength, bool pPrintable = false, bool pNumericalOnly = false);

// A byte count for people: "900 Byte", "1.50 kByte" (the user's decimal
// separator), "2.86 MByte".
Text ByteCountText(Long pBytes);

// The text lower-cased character by character as the system's lower case
// does it (the code page's table, Unicode rules beyond it).
Text LowerCase(TextView s);

}  // namespace vlkGen
