// Placeholder source for a folder whose library has no code yet.
