# The installer's screen tests.
