namespace quovan { void qv_resources_anchor() {} }
