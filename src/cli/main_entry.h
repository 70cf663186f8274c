// The addon-app command: settings, then one verb.
#pragma once

namespace cli {

int main_entry(int argc, char** argv);

} // namespace cli
