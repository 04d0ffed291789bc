# The installer's screens.
