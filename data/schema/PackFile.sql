-- The empty package template: the ten list and item tables of the catalogue.

.read CatalogTables.sql
