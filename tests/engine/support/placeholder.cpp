// Engine test helpers.
