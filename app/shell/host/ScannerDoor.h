#pragma once

namespace vigil {

class App;
class DriveDoor;

// The QR scanner's commands of the automation door:
//   {"cmd":"scan","text":T}      the open scanner reports T, as if a code were in front of the
//                                camera (waits up to "ms", default 3000, for it to open);
//   {"cmd":"scanfile","path":P}  decodes the picture file P as the scanner would and answers
//                                once it is decoded; when the scanner is open then, it also
//                                reports the text found.
void addScannerCommands(DriveDoor& door, App& app);

} // namespace vigil
