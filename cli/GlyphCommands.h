#pragma once

#include <string>
#include <vector>

// tessarune-cli measure: measures each character of a text on the measuring cell.
int RunMeasure(const std::vector<std::string>& args);
// tessarune-cli build-table: builds a set file from sample text or from code page 932.
int RunBuildTable(const std::vector<std::string>& args);
