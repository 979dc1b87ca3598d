// Where the running executable lies. Window-free: the interface language is chosen from the
// executable's folder before the application object exists.
#pragma once

#include <string>

// Full path of the running executable (UTF-8 bytes as the file system has them); empty when the
// system does not tell.
std::string GetModuleFileName();

// The executable's folder with a trailing "/"; empty when the path is unknown.
std::string GetModuleFolder();

// The executable's file name without folder and extension ("Orbiscope"). It names the settings
// group of the program.
std::string GetExeBaseName();

// The same split on any path; exposed for tests.
std::string FolderOf(const std::string& path);
std::string BaseNameOf(const std::string& path);
