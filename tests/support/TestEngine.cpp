// Shared test support lives here; see TestEngine.h.
