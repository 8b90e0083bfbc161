#pragma once
// Feeds an all-files list file through a ListPass. Lines that every step would hand on as they
// are go straight to the output, whole runs of them at once, as the file holds them; the others
// go through the steps as DOS text (carriage returns and NUL bytes dropped, a Ctrl-Z ends the
// text).
#include <vector>

class FileWriter;
class ListPass;
class TextBlockReader;
struct ListSpan;

// Feeds the list `list` (none when it is not open) through `pass` and ends the pass. The lines
// that go straight to the output are written to `out` as they are (dropped when `out` is null);
// the reading stops early once `out` has failed. `spans`, when given, are what a read of this
// same list found (see SpanRecorder): a span that every step hands on goes to the output without
// its lines being looked at when its bytes are those the read found (its checksum). False when
// one was not: from that span on, every line was looked at, as without spans.
bool feedlist(TextBlockReader &list, ListPass &pass, FileWriter *out,
              const std::vector<ListSpan> *spans = nullptr);

// Feeds every line of the list `list` (none when it is not open) through `pass` as DOS text,
// none straight to an output, and ends the pass: for a last step that looks at every line.
void feedeveryline(TextBlockReader &list, ListPass &pass);
