// Placeholder; the exports follow.
