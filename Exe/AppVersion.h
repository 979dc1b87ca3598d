// The program's version, as the title and the About box show it.
#pragma once

// Year and month-day of the release; the window title reads "Orbiscope Version 20181018".
#define ORBISCOPE_VERSION_YEAR "2018"
#define ORBISCOPE_VERSION_DATE "1018"
// The four-part file version, written with commas as the version resource has it; the About box
// shows it with dots.
#define ORBISCOPE_FILE_VERSION "7001,00300,2018,1018"
