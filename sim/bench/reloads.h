// What a host does that frees every server that it no longer uses and loads it again later.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct Server {
    std::string name;
    std::vector<std::string> classes;
};

// The twelve servers, each with its classes.
const std::vector<Server>& Servers();

// Takes the serial lines of the station's link and of the spectrograph out of the settings, so that
// an object is quick to make. False when a setting could not be written.
bool TakeLinesOut();

// Creates an object of each class of the server, reads its type, releases them and frees the
// unused libraries; false when the object has no type or the server says that it is still in use.
bool Reload(const Server& server);

// Whether nothing holds a server any more: no object and no lock of its own remain, so that it
// would let the host free it. A server stays loaded once loaded, so its own answer is what tells.
bool CouldUnload(const std::string& library);

}  // namespace bench
