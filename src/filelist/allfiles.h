#pragma once
struct Run;

// Enters the file of tick x in the all-files list ALLFILES of its area.
void addtoallfileslist(Run &run, int x);
