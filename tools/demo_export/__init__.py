"""The demo export tree's writers, one module per export area."""
