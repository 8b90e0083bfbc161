#pragma once
// Turning the FILE_ID.* listings of the inbound directory into tick files GRVL????.TIC.
#include <string>

#include "intake/intake.h"

// Fills the names of the listings of the inbound directory; 0 when any name matched "FILE_ID.*"
// (even if all were skipped), else 1.
int checkinbound_file_ids(Intake &intake);
// Writes a tick file for every entry of the listings found and deletes each listing that was
// converted completely.
void convert_id_to_tic(Intake &intake);
// Closes the tick file being written, creates the next free GRVL????.TIC in the inbound
// directory and writes its lines up to "Desc ", leaving it open in idtic. 0 when it is open,
// 1 when it could not be created. Ends the run when no number up to 9997 is free.
int getnewnameandopentic(Intake &intake, const std::string &idname);
