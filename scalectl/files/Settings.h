// The speed keys and the label settings as a technician writes them: name=value items, on the
// command line or one per line in a file (the form `keys get` and `label get` print). Every
// item is checked before anything is sent; a problem names the argument or the line.
//
// Pure code: no system calls.
#pragma once
#include <map>
#include <string>
#include <vector>
#include "CsvDialect.h"
#include "RecordCounts.h"  // KeyCount

// One name=value item and where it came from ("argument 3", "line 7 of keys.txt").
struct TAssignment {
    std::string Name;
    std::string Value;
    std::string Origin;
};

// Items from arguments; false with the reason for an argument without '='.
bool AssignmentsOfArguments(const std::vector<std::string>& args, std::vector<TAssignment>& out, std::string& why);
// Items from a file's text: blank lines and lines beginning with '#' are skipped, a CR before the
// line end is dropped, the value is everything after the first '='.
bool AssignmentsOfFile(const std::string& text, const std::string& fileName, std::vector<TAssignment>& out,
                       std::string& why);
// Items from a file's bytes: read in one encoding as ReadText reads them (`used` says which),
// then as AssignmentsOfFile. A line not in the file's encoding is refused: `why` then names
// every such line, one per line of it.
bool AssignmentsOfFileBytes(const std::string& bytes, TTextEncoding encoding, const std::string& fileName,
                            std::vector<TAssignment>& out, std::string& why, TTextEncoding& used);

// Speed keys: key 1..63 = goods number 0..65535, each key at most once.
bool ParseKeyAssignments(const std::vector<TAssignment>& items, std::map<int, unsigned>& keys, std::string& why);

// The label settings: the format and the label parameters, by the names the tool prints.
enum class TLabelValueKind { Format, Byte, Text };
struct TLabelSetting {
    const char* Key;
    const wchar_t* Property;  // the component's property
    TLabelValueKind Kind;
    unsigned Width;  // characters of a text field
};
const std::vector<TLabelSetting>& LabelSettings();  // the format first, then the parameters in record order
const TLabelSetting* FindLabelSetting(const std::string& key);

// A label format the component writes: A4..A9, B3..B9, C3..C9 (the digit alone or followed by 0)
// or D0, or the empty format. Gives the form the component reads back ("B5" gives "B50").
bool CanonicalLabelFormat(const std::string& text, std::string& canonical);
// Information lines the format text allows, as the component counts them (0 for D and for any
// format it does not know).
int InfoLinesOfFormat(const std::string& format);

struct TLabelChange {
    const TLabelSetting* Setting;
    std::string Value;  // checked; a format in its canonical form
};
// False when any item is bad; `why` then names every bad item, one per line. A format written
// with a Cyrillic letter that looks like a Latin one (В60) is told so, with the setting to type.
bool ParseLabelAssignments(const std::vector<TAssignment>& items, std::vector<TLabelChange>& changes, std::string& why);
