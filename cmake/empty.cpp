// Placeholder translation unit for a folder that has no class yet.
