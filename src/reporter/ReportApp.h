// The crash reporter program: "Snagwell NAME [FOLDER]". NAME is the file name of the program that failed
// (only its file-name part counts); FOLDER holds the crash files and gets the archive (the reporter's own
// folder when none is given). Without NAME it ends at once; without a display it says where the files lie
// and ends; else it runs the main dialog until the user sends the report or not.
#pragma once

// Returns the program's exit code.
int ReportMain(int argc, char** argv);
