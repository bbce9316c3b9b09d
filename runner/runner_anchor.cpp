// Anchors the runner library (a static library needs one source).
