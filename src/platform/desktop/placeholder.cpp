// The desktop host's sources live in this folder.
