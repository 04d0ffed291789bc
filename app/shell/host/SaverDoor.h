#pragma once

namespace vigil {

class App;
class DriveDoor;

// The file saver's and the file picker's commands of the automation door:
//   {"cmd":"savefile","path":P}  the open save dialog saves to P, as if the user had chosen it;
//                                the answer names the file written, or says why not.
//   {"cmd":"openfile","path":P}  the open dialog opens P, as if the user had chosen it; the
//                                answer names the file read, or says why not.
void addSaverCommands(DriveDoor& door, App& app);

} // namespace vigil
