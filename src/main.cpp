// addon-app: parse the settings, pick a verb.
#include "cli/main_entry.h"

int main(int argc, char** argv) { return cli::main_entry(argc, argv); }
