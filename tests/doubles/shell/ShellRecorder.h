// The shell layer's test double: while the recorder is on, every address ShellExecuteExW accepts
// is recorded instead of opened in a browser. It is on from the start, so that no test linked
// with it starts a browser unless it turns the recorder off.
#pragma once

#include <string>
#include <vector>

void ShellUseRecorder(bool on);
std::vector<std::string> ShellRecordedUrls();
void ShellClearRecordedUrls();
