#pragma once
// A write past the file size limit then fails with an error that the program reports, instead
// of the signal ending the process halfway through a run.
void ignorefilesizesignal();
